// A small UEFI in memory, for host tests of the product. Constructing a Platform builds the
// system table, the boot and runtime services and the consoles, and binds the product's
// globals (gST, gBS, gRT, gImageHandle) to them; destroying it unbinds them. One Platform
// lives at a time, and each test runs in a process of its own.
//
//   Platform platform;
//   platform.Keyboard().Press(ScanCode::F2);
//   RunTheProduct();
//   EXPECT_EQ(platform.TextOut().RowAscii(0).substr(0, 5), "Setup");
//
// Misuse that real firmware would punish later or at random (a double free, restoring the TPL
// upwards, using a closed event, a service above its TPL) ends the test with a message and the
// caller's stack.
//
// What is installed at the start: Simple Text Input and Input Ex on the console-in handle,
// Simple Text Output and Graphics Output on the console-out handle, a second Simple Text Output
// for StdErr, Status Code Runtime, the four HII services, and the Loaded Image protocols on the
// product's image handle. Firmware volumes (Volumes), storage volumes (FileSystems) and images
// (Images) come when a test adds them. Time is virtual: it moves only through AdvanceTime,
// Stall, waits, reads of the time-stamp counter and empty key reads.
#pragma once

#include <memory>
#include <vector>

#include "tests/platform/console.h"
#include "tests/platform/debug_log.h"
#include "tests/platform/events.h"
#include "tests/platform/file_systems.h"
#include "tests/platform/graphics.h"
#include "tests/platform/handles.h"
#include "tests/platform/hardware_sim.h"
#include "tests/platform/hii.h"
#include "tests/platform/images.h"
#include "tests/platform/memory.h"
#include "tests/platform/runtime.h"
#include "tests/platform/variables.h"
#include "tests/platform/volumes.h"
#include "uefi/system_table.h"

class Platform {
 public:
  Platform();
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  static Platform& Current();
  static bool Exists();

  EFI_SYSTEM_TABLE* SystemTable() { return &systemTable_; }
  EFI_BOOT_SERVICES* BootServices() { return &bootServices_; }
  EFI_RUNTIME_SERVICES* RuntimeServices() { return &runtimeServices_; }
  // The image handle the product runs as.
  EFI_HANDLE ImageHandle() const { return imageHandle_; }

  PlatformMemory& Memory() { return memory_; }
  PlatformEvents& Events() { return events_; }  // TPL, events, timers and the virtual clock
  PlatformHandles& Handles() { return handles_; }
  PlatformImages& Images() { return images_; }
  PlatformVariables& Variables() { return variables_; }
  PlatformRuntime& Runtime() { return runtime_; }  // wall clock and resets
  PlatformTextOutput& TextOut() { return textOut_; }
  PlatformTextOutput& StdErr() { return stdErr_; }
  PlatformKeyboard& Keyboard() { return keyboard_; }
  PlatformGraphics& Graphics() { return graphics_; }
  PlatformDebugLog& DebugLog() { return debugLog_; }
  PlatformHii& Hii() { return hii_; }
  PlatformVolumes& Volumes() { return volumes_; }  // firmware volumes
  PlatformFileSystems& FileSystems() { return fileSystems_; }
  PlatformHardware& Hardware() { return PlatformHardware::Instance(); }

  // Shorthands for the most common calls.
  void AdvanceTime(UINT64 nanoseconds) { events_.AdvanceTime(nanoseconds); }
  UINT64 Now() const { return events_.Now(); }

  // --- services not owned by a part
  const std::vector<EFI_CONFIGURATION_TABLE>& ConfigurationTables() const { return configTables_; }
  EFI_STATUS InstallConfigurationTable(const EFI_GUID* guid, void* table);
  UINT64 NextMonotonicCount() { return ++monotonicCount_; }
  UINT32 HighMonotonicCount() { return static_cast<UINT32>(++monotonicCount_ >> 32); }
  bool BootServicesExited() const { return bootServicesExited_; }
  void ExitBootServices() { bootServicesExited_ = true; }
  // The watchdog's last setting, in seconds; 0 is disarmed.
  UINTN WatchdogTimeout() const { return watchdogTimeout_; }
  void SetWatchdogTimeout(UINTN seconds) { watchdogTimeout_ = seconds; }
  // Takes the four HII services away, for a test of firmware that has none.
  void RemoveHiiServices();

 private:
  void BuildTables();
  void InstallConsoles();

  // Memory first: the other parts allocate through it and must be gone before it is.
  PlatformMemory memory_;
  PlatformEvents events_;
  PlatformHandles handles_;
  PlatformImages images_;
  PlatformVariables variables_;
  PlatformRuntime runtime_;
  PlatformTextOutput textOut_;
  PlatformTextOutput stdErr_;
  PlatformKeyboard keyboard_;
  PlatformGraphics graphics_;
  PlatformDebugLog debugLog_;
  PlatformHii hii_;
  PlatformVolumes volumes_;
  PlatformFileSystems fileSystems_;

  EFI_SYSTEM_TABLE systemTable_{};
  EFI_BOOT_SERVICES bootServices_{};
  EFI_RUNTIME_SERVICES runtimeServices_{};
  std::vector<EFI_CONFIGURATION_TABLE> configTables_;
  EFI_HANDLE imageHandle_ = nullptr;
  EFI_HANDLE consoleHandle_ = nullptr;
  EFI_HANDLE stdErrHandle_ = nullptr;
  EFI_HANDLE statusCodeHandle_ = nullptr;
  EFI_HANDLE hiiHandle_ = nullptr;
  UINT64 monotonicCount_ = 0;
  UINTN watchdogTimeout_ = 0;
  bool bootServicesExited_ = false;
};
