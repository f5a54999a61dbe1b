#include "boot/launch/boot_launch.h"

#include "boot/options/boot_options.h"
#include "core/hooks/hooks.h"
#include "core/post/post_status.h"
#include "core/support/platform.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT32 kBootCurrentAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void EFIAPI IgnoreEvent(EFI_EVENT, void*) {}

EFI_STATUS SignalReadyToBoot() {
  EFI_EVENT event = nullptr;
  const EFI_STATUS status =
      gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, IgnoreEvent, nullptr, &EFI_EVENT_READY_TO_BOOT_GUID, &event);
  if (EFI_ERROR(status)) return status;
  gBS->SignalEvent(event);
  gBS->CloseEvent(event);
  return EFI_SUCCESS;
}

// Loads with the boot policy set: the path names a boot selection, not a driver's request.
EFI_STATUS LoadBootImage(const EFI_DEVICE_PATH_PROTOCOL* devicePath, EFI_HANDLE* image) {
  auto* path = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(devicePath);
  return gBS->LoadImage(TRUE, gImageHandle, path, nullptr, 0, image);
}

EFI_STATUS StartBootImage(EFI_HANDLE image, void* loadOptions, UINT64 loadOptionsSize) {
  void* interface = nullptr;
  if (!EFI_ERROR(gBS->HandleProtocol(image, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &interface))) {
    auto* loaded = static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(interface);
    loaded->LoadOptions = loadOptions;
    loaded->LoadOptionsSize = static_cast<UINT32>(loadOptionsSize);
  }
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  HookInvoke(HOOK_BEFORE_EFI_BOOT, nullptr);
  SignalProtocolGuid(&BEFORE_BOOT_SIGNAL_GUID);
  const EFI_STATUS status = gBS->StartImage(image, nullptr, nullptr);
  HookInvoke(HOOK_AFTER_EFI_BOOT, nullptr);
  SignalProtocolGuid(&AFTER_BOOT_SIGNAL_GUID);
  return status;
}

}  // namespace

EFI_STATUS BootOptionLaunch(const EFI_DEVICE_PATH_PROTOCOL* devicePath, void* loadOptions, UINT64 loadOptionsSize,
                            BOOLEAN reportErrors) {
  const UINT64 savedStatus = gPostStatus;
  gPostStatus = POST_STATUS_BOOTING;
  EFI_STATUS status = SignalReadyToBoot();
  if (EFI_ERROR(status)) return status;

  const EFI_TPL callerTpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  EFI_HANDLE image = nullptr;
  status = LoadBootImage(devicePath, &image);
  if (EFI_ERROR(status)) {
    if (reportErrors) DebugPrint(DebugLevel::Warn, "boot: the image does not load: %r\n", status);
  } else {
    status = StartBootImage(image, loadOptions, loadOptionsSize);
    if (EFI_ERROR(status) && reportErrors) DebugPrint(DebugLevel::Warn, "boot: the image returned %r\n", status);
  }
  gPostStatus = savedStatus;
  if (callerTpl > TPL_APPLICATION) gBS->RaiseTPL(callerTpl);
  return status;
}

bool BootOptionIsBootable(UINT16 optionNumber) {
  const BOOT_OPTION* option = BootOptionFind(optionNumber);
  return option && !BootOptionIsDisabled(*option, false);
}

EFI_STATUS BootByOptionNumber(UINT16 optionNumber, UINT16*, UINTN) {
  const BOOT_OPTION* option = BootOptionFind(optionNumber);
  if (!option) return EFI_NOT_FOUND;
  gRT->SetVariable(kBootCurrentName, &EFI_GLOBAL_VARIABLE_GUID, kBootCurrentAttributes, sizeof(optionNumber),
                   &optionNumber);
  DebugPrint(DebugLevel::Info, "boot: Boot%04x\n", optionNumber);
  const EFI_STATUS status = BootOptionLaunch(option->FilePath, option->OptionalData, option->OptionalDataSize, TRUE);
  gRT->SetVariable(kBootCurrentName, &EFI_GLOBAL_VARIABLE_GUID, kBootCurrentAttributes, 0, nullptr);
  return status;
}
