#include "boot/post/post_hooks.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/startup/console_arrival.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"

const PLATFORM_STATUS_PEER_PROTOCOL* gPlatformStatusPeer = nullptr;

namespace {

// The drives' security step belongs to the drive password support, which this driver does not
// have yet: there is nothing to do before a boot.
EFI_STATUS EFIAPI NoDrivePreBoot() { return EFI_UNSUPPORTED; }

PLATFORM_STATUS_PROTOCOL gPlatformStatus = {PostStatusKeyCheck, PostStatusStopTimer, NoDrivePreBoot};

}  // namespace

EFI_STATUS EFIAPI PostStatusKeyCheck(UINT8* enterSetup, UINT32* bootFlow) {
  HookPostKeyCheck(nullptr, nullptr);
  if (enterSetup) *enterSetup = gEnterSetupRequest;
  if (bootFlow) *bootFlow = gBootFlow;
  return gEnterSetupRequest || gBootFlow != BootFlow::None ? EFI_SUCCESS : EFI_NOT_READY;
}

EFI_STATUS EFIAPI PostStatusStopTimer() {
  if (gPostKeyTimer) gBS->CloseEvent(gPostKeyTimer);
  gPostKeyTimer = nullptr;
  return EFI_SUCCESS;
}

UINTN InstallPlatformStatus() {
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status =
      gBS->InstallProtocolInterface(&handle, &PLATFORM_STATUS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gPlatformStatus);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Warn, "POST status protocol not installed: %r\n", status);
  void* peer = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(&PLATFORM_STATUS_PEER_PROTOCOL_GUID, nullptr, &peer)))
    gPlatformStatusPeer = static_cast<const PLATFORM_STATUS_PEER_PROTOCOL*>(peer);
  return 0;
}
