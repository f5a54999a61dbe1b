// The clock and reset parts of the runtime services: a wall clock that runs on the virtual
// clock, and a ResetSystem that a test can catch.
#pragma once

#include <setjmp.h>

#include <functional>
#include <optional>
#include <vector>

#include "uefi/runtime_services.h"

struct PLATFORM_RESET {
  EFI_RESET_TYPE Type;
  EFI_STATUS Status;
  std::vector<UINT8> Data;
  UINT64 Time;  // virtual time of the request, in nanoseconds
};

class PlatformRuntime {
 public:
  PlatformRuntime();

  // --- for tests
  // The wall clock reads this time now and runs on with the virtual clock. Nanosecond is
  // always 0 when read, as on the emulator.
  void SetWallClock(const EFI_TIME& time);
  EFI_TIME WallClock() const;

  // ResetSystem does not return. Inside RunUntilReset a reset request ends `body` at once
  // (the stack is unwound by longjmp, without destructors, as a real reset would leave it)
  // and is returned; a request outside it ends the test. The TPL is back at TPL_APPLICATION
  // afterwards.
  std::optional<PLATFORM_RESET> RunUntilReset(const std::function<void()>& body);
  const std::vector<PLATFORM_RESET>& Resets() const { return resets_; }
  // Called with each request before the jump, to look at the state the reset interrupts.
  void SetResetObserver(std::function<void(const PLATFORM_RESET&)> observer) { observer_ = std::move(observer); }

  // --- the services
  EFI_STATUS GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities) const;
  EFI_STATUS SetTime(const EFI_TIME* time);
  [[noreturn]] void ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, UINTN dataSize, const void* data);

 private:
  INT64 baseSeconds_;  // wall-clock seconds at virtual time 0
  INT16 timeZone_;
  UINT8 daylight_ = 0;
  std::vector<PLATFORM_RESET> resets_;
  std::vector<jmp_buf*> catchers_;
  std::function<void(const PLATFORM_RESET&)> observer_;
};
