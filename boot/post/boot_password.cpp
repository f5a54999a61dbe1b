#include "boot/passwords/password_state.h"
#include "boot/post/post_hooks.h"
#include "core/post/boot_flow.h"
#include "runtime/efi_globals.h"

UINT8 gBootPasswordChecked = 0;

namespace {

// Without an accepted password the boot does not go on: keys are taken and dropped for ever.
[[noreturn]] void HoldBoot() {
  for (;;) {
    UINTN index = 0;
    gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &index);
    EFI_INPUT_KEY key;
    gST->ConIn->ReadKeyStroke(gST->ConIn, &key);
  }
}

}  // namespace

// The driver has no password prompt of its own yet, so a boot protected by a user password is
// held rather than let through.
UINTN CheckBootPassword() {
  gBootPasswordChecked = 1;
  if (gAccessLevel != 0 || !(GetInstalledPasswords() & InstalledPassword::User)) return FALSE;
  HoldBoot();
}
