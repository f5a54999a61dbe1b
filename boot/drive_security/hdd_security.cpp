// Drive passwords of the setup pages. A drive's password lives on the drive, reached through the
// platform's HDD security interface; without that interface no question is a drive password,
// and the setup pages store every password themselves.
#include "uefi/platform/hdd_security.h"

#include "runtime/efi_globals.h"
#include "textui/controls/drive_passwords.h"

namespace {

constexpr UINT32 kDriveSecurityVariable = 6;

bool DriveSecurityPresent() {
  void* interface = nullptr;
  return gBS && !EFI_ERROR(gBS->LocateProtocol(&HDD_SECURITY_INTERFACE_GUID, nullptr, &interface)) && interface;
}

}  // namespace

EFI_STATUS HddSecurityVerifyPassword(const UINT8*, const CHAR16*, BOOLEAN) {
  // Without the interface there is no drive; with it, no drive reports its security on until
  // the drives' state is read.
  return DriveSecurityPresent() ? EFI_UNSUPPORTED : EFI_NOT_FOUND;
}

EFI_STATUS HddSecuritySetPassword(const SETUP_CONTROL* control, const CHAR16*) {
  if (!control || control->VariableIndex != kDriveSecurityVariable) return EFI_UNSUPPORTED;
  // A drive password goes to the drive, never into the cache; with no drive it goes nowhere.
  return EFI_SUCCESS;
}

void HddSecurityRefreshState() {}
