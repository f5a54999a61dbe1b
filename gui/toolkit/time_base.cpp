#include "gui/toolkit/time_base.h"

#include <bit>

#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/boot_services.h"

// Read by the animation ticker and the input manager's timers through TimeNowMs.
UINT64 gTscFrequency = 0;

namespace {
constexpr UINT64 kMeasureMicroseconds = 1000;
constexpr UINT64 kMsPerSecond = 1000;
constexpr INT32 kRemainderBits = 34;
}  // namespace

UINT64 TscTicksPerSecond() {
  if (gTscFrequency == 0) {
    const UINT64 before = TimeStampCounter();
    gBS->Stall(kMeasureMicroseconds);
    const UINT64 ticks = TimeStampCounter() - before;
    // A counter that did not move would divide by zero below; one tick per ms stands for it.
    gTscFrequency = (ticks == 0 ? 1 : ticks) * (1000000 / kMeasureMicroseconds);
  }
  return gTscFrequency;
}

UINT64 TimeNowMs(UINT64 counter) {
  const UINT64 frequency = TscTicksPerSecond();
  const UINT64 remainder = counter % frequency;
  const INT32 highestBit = remainder == 0 ? -1 : 63 - std::countl_zero(remainder);
  const INT32 shift = highestBit - (kRemainderBits - 1) > 0 ? highestBit - (kRemainderBits - 1) : 0;
  const UINT64 divisor = frequency >> shift;
  const UINT64 fraction = divisor == 0 ? 0 : ((remainder >> shift) * kMsPerSecond) / divisor;
  return (counter / frequency) * kMsPerSecond + fraction;
}

UINT64 TimeNowMs() { return TimeNowMs(TimeStampCounter()); }
