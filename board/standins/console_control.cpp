#include "board/standins/console_control.h"

#include "build_settings.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/console_control.h"

namespace {

struct ConsoleControl {
  EFI_CONSOLE_CONTROL_PROTOCOL Protocol;
  EFI_CONSOLE_CONTROL_SCREEN_MODE Mode = EfiConsoleControlScreenText;
  bool InputLocked = false;
};

ConsoleControl gConsoleControl;

bool IsLockPassword(const CHAR16* password) {
  if (!password) return false;
  const CHAR16* expected = BuildSettings::kConsoleLockPassword;
  while (*expected && *password == *expected) ++expected, ++password;
  return *expected == 0 && *password == 0;
}

EFI_STATUS EFIAPI GetMode(EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode, BOOLEAN* gopUgaExists,
                          BOOLEAN* stdInLocked) {
  if (!mode) return EFI_INVALID_PARAMETER;
  *mode = gConsoleControl.Mode;
  if (gopUgaExists) *gopUgaExists = TRUE;
  if (stdInLocked) *stdInLocked = gConsoleControl.InputLocked;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE mode) {
  if (mode >= EfiConsoleControlScreenMaxValue) return EFI_INVALID_PARAMETER;
  gConsoleControl.Mode = mode;
  return EFI_SUCCESS;
}

// The same password locks and unlocks; any other is refused.
EFI_STATUS EFIAPI LockStdIn(EFI_CONSOLE_CONTROL_PROTOCOL*, CHAR16* password) {
  if (!IsLockPassword(password)) return EFI_DEVICE_ERROR;
  gConsoleControl.InputLocked = !gConsoleControl.InputLocked;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallConsoleControl() {
  gConsoleControl.Protocol.GetMode = GetMode;
  gConsoleControl.Protocol.SetMode = SetMode;
  gConsoleControl.Protocol.LockStdIn = LockStdIn;
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status = gBS->InstallProtocolInterface(&handle, &EFI_CONSOLE_CONTROL_PROTOCOL_GUID,
                                                          EFI_NATIVE_INTERFACE, &gConsoleControl.Protocol);
  DebugPrint(DebugLevel::Info, "board: console control: %r\n", status);
  return status;
}
