#include "core/startup/console_arrival.h"

#include "core/hooks/hooks.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/protocol/simple_text_input.h"
#include "uefi/protocol/simple_text_output.h"

UINT32 gConsoleArrival = 0;
EFI_GRAPHICS_OUTPUT_PROTOCOL* gGraphicsOutput = nullptr;
EFI_CONSOLE_CONTROL_PROTOCOL* gConsoleControl = nullptr;
EFI_EVENT gPostKeyTimer = nullptr;
UINT8 gPostLogoStarted = 0;

namespace {

constexpr UINT64 kPostKeyCheckPeriod = 5'000'000;  // 0.5 s in 100 ns units

CONSOLE_NOTIFY_RECORD gGraphicsOutputRecord = {
    .ArrivalBit = ConsoleArrival::GraphicsOutput,
    .Protocol = &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID,
    .DevicePathRequired = TRUE,
    .InterfaceCopy = reinterpret_cast<void**>(&gGraphicsOutput),
};
CONSOLE_NOTIFY_RECORD gConsoleControlRecord = {.ArrivalBit = ConsoleArrival::ConsoleControl,
                                               .Protocol = &EFI_CONSOLE_CONTROL_PROTOCOL_GUID};
CONSOLE_NOTIFY_RECORD gTextInputRecord = {.ArrivalBit = ConsoleArrival::TextInput,
                                          .Protocol = &EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID};
CONSOLE_NOTIFY_RECORD gTextOutputRecord = {.ArrivalBit = ConsoleArrival::TextOutput,
                                           .Protocol = &EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL_GUID};
CONSOLE_NOTIFY_RECORD gConsoleReadyRecord = {.ArrivalBit = ConsoleArrival::ConsoleReady,
                                             .Protocol = &CONSOLE_READY_PROTOCOL_GUID};

EFI_EVENT gGraphicsOutputWatcher = nullptr;
void* gGraphicsOutputWatcherRegistration = nullptr;

bool HasDevicePath(EFI_HANDLE handle) {
  void* path = nullptr;
  return gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, &path) == EFI_SUCCESS;
}

// The next handle newly installed for the record's registration that counts: with a device path
// when the record asks for one.
EFI_HANDLE NextNewHandle(const CONSOLE_NOTIFY_RECORD& record) {
  for (;;) {
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    if (EFI_ERROR(gBS->LocateHandleBuffer(ByRegisterNotify, nullptr, record.Registration, &count, &handles))) {
      return nullptr;
    }
    const EFI_HANDLE handle = count ? handles[0] : nullptr;
    FreePool(handles);
    if (!handle || !record.DevicePathRequired || HasDevicePath(handle)) return handle;
  }
}

// A registration reports only instances installed after it, so until the record has found one,
// the instances already there count too.
EFI_HANDLE FirstPresentHandle(const CONSOLE_NOTIFY_RECORD& record) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, record.Protocol, nullptr, &count, &handles))) return nullptr;
  EFI_HANDLE found = nullptr;
  for (UINTN i = 0; i < count && !found; ++i) {
    if (!record.DevicePathRequired || HasDevicePath(handles[i])) found = handles[i];
  }
  FreePool(handles);
  return found;
}

EFI_HANDLE NextArrivedHandle(const CONSOLE_NOTIFY_RECORD& record) {
  const EFI_HANDLE handle = NextNewHandle(record);
  return handle || record.Handle ? handle : FirstPresentHandle(record);
}

// Key input is read on the console-in handle. When the console-out handle also carries Simple
// Text Input, that is the one to read: the platform puts its key protocol there.
void PreferConsoleOutHandleForInput() {
  EFI_SYSTEM_TABLE* system = gST;
  if (!system->ConsoleOutHandle || system->ConsoleOutHandle == system->ConsoleInHandle) return;
  void* input = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(system->ConsoleOutHandle, &EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID, &input))) return;
  system->ConsoleInHandle = system->ConsoleOutHandle;
  system->Hdr.CRC32 = 0;
  gBS->CalculateCrc32(system, system->Hdr.HeaderSize, &system->Hdr.CRC32);
}

void RecordArrival(UINT32 bit) {
  if (bit != ConsoleArrival::TextInput) {
    gConsoleArrival |= bit;
    return;
  }
  // Simple Text Input counts only once the system table's console input exists.
  if (!gST->ConIn) return;
  gConsoleArrival |= bit;
  PreferConsoleOutHandleForInput();
}

bool PostScreenConsolesPresent() {
  return (gConsoleArrival & ConsoleArrival::PostScreenNeeds) == ConsoleArrival::PostScreenNeeds;
}

void StartPostScreenWhenReady() {
  if (!PostScreenConsolesPresent()) return;
  if (!gConsoleControl) PostScreenInit();
  if (PostScreenConsolesPresent() && gST->ConIn && !gPostLogoStarted) {
    PostShowLogoAndStartKeyTimer();
    gPostLogoStarted = 1;
  }
}

EFI_STATUS WatchProtocol(const EFI_GUID* protocol, EFI_EVENT_NOTIFY notify, void* context, EFI_EVENT* event,
                         void** registration) {
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, notify, context, event);
  if (EFI_ERROR(status)) return status;
  status = gBS->RegisterProtocolNotify(protocol, *event, registration);
  if (EFI_ERROR(status)) {
    gBS->CloseEvent(*event);
    *event = nullptr;
    return status;
  }
  return gBS->SignalEvent(*event);
}

void CloseEvent(EFI_EVENT* event) {
  if (*event) gBS->CloseEvent(*event);
  *event = nullptr;
}

}  // namespace

CONSOLE_NOTIFY_RECORD* const gConsoleNotifyTable[] = {&gGraphicsOutputRecord, &gConsoleControlRecord, &gTextInputRecord,
                                                      &gTextOutputRecord,     &gConsoleReadyRecord,   nullptr};

EFI_STATUS RegisterConsoleNotifications() {
  for (CONSOLE_NOTIFY_RECORD* const* record = gConsoleNotifyTable; *record; ++record) {
    const EFI_STATUS status = WatchProtocol((*record)->Protocol, OnConsoleProtocolArrival, *record, &(*record)->Event,
                                            &(*record)->Registration);
    if (EFI_ERROR(status)) DebugPrint(DebugLevel::Warn, "setup: cannot watch %g: %r\n", (*record)->Protocol, status);
  }
  return WatchProtocol(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, OnGraphicsOutputArrival, nullptr, &gGraphicsOutputWatcher,
                       &gGraphicsOutputWatcherRegistration);
}

void CloseConsoleNotifications() {
  for (CONSOLE_NOTIFY_RECORD* const* record = gConsoleNotifyTable; *record; ++record) {
    CloseEvent(&(*record)->Event);
    (*record)->Registration = nullptr;
  }
  CloseEvent(&gGraphicsOutputWatcher);
  gGraphicsOutputWatcherRegistration = nullptr;
  CloseEvent(&gPostKeyTimer);
}

void EFIAPI OnConsoleProtocolArrival(EFI_EVENT, void* context) {
  auto* record = static_cast<CONSOLE_NOTIFY_RECORD*>(context);
  if (!record || gPostStatus >= POST_STATUS_IN_SETUP) return;
  const EFI_HANDLE handle = NextArrivedHandle(*record);
  if (!handle) return;
  record->Handle = handle;
  record->Interface = nullptr;
  gBS->HandleProtocol(handle, record->Protocol, &record->Interface);
  if (record->InterfaceCopy) *record->InterfaceCopy = record->Interface;
  if (gConsoleArrival & record->ArrivalBit) return;
  RecordArrival(record->ArrivalBit);
  StartPostScreenWhenReady();
}

void EFIAPI OnGraphicsOutputArrival(EFI_EVENT, void*) { FindConsoleGraphicsOutput(); }

void FindConsoleGraphicsOutput() {
  gGraphicsOutput = nullptr;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, &count, &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    if (!HasDevicePath(handles[i])) continue;
    void* interface = nullptr;
    gGraphicsOutput = gBS->LocateProtocol(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, &interface) == EFI_SUCCESS
                          ? static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(interface)
                          : nullptr;
  }
  FreePool(handles);
}

void PostShowLogoAndStartKeyTimer() {
  LoadKeyOptions();
  UINTN width = 0, height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* screen =
      (gConsoleArrival & ConsoleArrival::GraphicsOutput) ? GopSaveScreen(&width, &height) : nullptr;
  // A non-zero answer means the password prompt drew over the screen.
  if (HookPostPassword()) {
    GopRestoreScreen(screen, width, height);
  } else {
    FreePool(screen);
  }
  if (gPostKeyTimer) return;
  if (EFI_ERROR(
          gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, HookPostKeyCheck, nullptr, &gPostKeyTimer))) {
    gPostKeyTimer = nullptr;
    return;
  }
  gBS->SetTimer(gPostKeyTimer, TimerPeriodic, kPostKeyCheckPeriod);
  gBS->SignalEvent(gPostKeyTimer);
}
