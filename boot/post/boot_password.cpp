#include "boot/passwords/password_prompt.h"
#include "boot/passwords/password_state.h"
#include "boot/post/post_hooks.h"
#include "core/post/boot_flow.h"
#include "core/support/variables.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/simple_text_input.h"

UINT8 gBootPasswordChecked = 0;

namespace {

constexpr UINTN kPasswordAttempts = 3;
constexpr UINTN kHaltPollMicroseconds = 50000;

// A boot without an accepted password goes no further: the box keeps saying so, and keys are
// taken and dropped for ever. Keys are polled, as this may run from an event notification where
// the firmware refuses to wait.
[[noreturn]] void HoldBoot() {
  DebugPrint(DebugLevel::Warn, "password: no password was accepted, the boot stops here\n");
  UINT16 column = 0;
  UINT16 row = 0;
  DrawPasswordBox(kEnterPasswordString, kPasswordMaxCharacters, &column, &row);
  ShowPasswordMessage(kPasswordMaxCharacters, kInvalidPasswordString, column, row, FALSE);
  for (;;) {
    EFI_INPUT_KEY key;
    while (gST->ConIn->ReadKeyStroke(gST->ConIn, &key) == EFI_SUCCESS) {
    }
    gBS->Stall(kHaltPollMicroseconds);
  }
}

// Three tries; none accepted stops the boot.
void AskOrHold() {
  UINTN attempts = kPasswordAttempts;
  if (RunPasswordPrompt(nullptr, &attempts) == kNoAccessLevel) HoldBoot();
}

bool UserPasswordCheckForced() {
  UINT8 forced = 0;
  UINTN size = sizeof(forced);
  if (EFI_ERROR(gRT->GetVariable(kCheckUserPasswordName, &CHECK_USER_PASSWORD_GUID, nullptr, &size, &forced)))
    return false;
  return forced != 0;
}

}  // namespace

UINTN CheckBootPassword() {
  gBootPasswordChecked = 1;
  if (gAccessLevel != kNoAccessLevel || !(GetInstalledPasswords() & InstalledPassword::User)) return FALSE;
  AskOrHold();
  return TRUE;
}

UINTN CheckSetupPassword() {
  if (gAccessLevel != kNoAccessLevel) return 0;
  if (!(GetInstalledPasswords() & InstalledPassword::Administrator)) {
    SetSystemAccess(kAdministratorAccessLevel);
    return 0;
  }
  AskOrHold();
  return 0;
}

UINTN CheckUserPasswordGate() {
  const PLATFORM_STATUS_PEER_PROTOCOL* peer = gPlatformStatusPeer;
  if (!peer || peer->Active == 0 || peer->AskUserPassword == 1 || UserPasswordCheckForced()) return CheckBootPassword();
  return FALSE;
}
