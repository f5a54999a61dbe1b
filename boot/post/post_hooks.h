// The platform's POST handlers on the hook table: the key and pointer maps, the text-mode
// colours, the OsIndications request, the POST key watcher, the password gates, the POST status
// protocol and the setup page patches.
#pragma once

#include "core/hooks/hook_defaults.h"
#include "uefi/base.h"
#include "uefi/platform/platform_status.h"

struct KEY_MAP_ENTRY {
  UINT16 Action;  // an ACTION_CODE
  CHAR16 UnicodeChar;
  UINT16 ScanCode;
  UINT32 ShiftState;
};

// The Key#### option that a hot key chose during POST; kNoKeyOption until one did.
constexpr UINT16 kNoKeyOption = 0xFFFF;
extern UINT16 gPostChosenKeyOption;

// Set once the boot password step has run.
extern UINT8 gBootPasswordChecked;

// The quiet-boot logo screen: the board's logo (scaled into a screen of the display's own mode
// when the password record asks for it, then published as the boot-logo table), the badging
// images and the enter-setup prompt. A logo that cannot be drawn gives way to the text POST
// screen.
UINTN DrawPostScreen();
// On a screen of 3840 x 2160 or more, the board's large-screen logo in place of the other
// (while the logo screen is shown).
UINTN DrawLargeScreenLogo();

// A non-zero byte of this variable asks for the boot password even where the platform's peer
// record says it takes care of it.
constexpr EFI_GUID CHECK_USER_PASSWORD_GUID = {
    0xEF08280A, 0xBC68, 0x491B, {0xAB, 0x3B, 0x59, 0x25, 0x62, 0xDA, 0xE5, 0x83}};
constexpr const CHAR16 kCheckUserPasswordName[] = u"CheckUserPSW";

// HOOK_SETUP_ENTER: asks for the administrator password before setup opens; without one, setup
// opens with full access. Three wrong passwords stop the machine.
UINTN CheckSetupPassword();
// HOOK_POST_PASSWORD: the boot password prompt, unless the platform's peer record says the
// platform asks for it itself. TRUE when the prompt drew over the screen.
UINTN CheckUserPasswordGate();

// The peer's record, kept by InstallPlatformStatus; null while the platform has none.
extern const PLATFORM_STATUS_PEER_PROTOCOL* gPlatformStatusPeer;
// HOOK_DRIVER_ENTRY: installs PLATFORM_STATUS_PROTOCOL and looks for the peer's record.
UINTN InstallPlatformStatus();
EFI_STATUS EFIAPI PostStatusKeyCheck(UINT8* enterSetup, UINT32* bootFlow);
EFI_STATUS EFIAPI PostStatusStopTimer();

// HOOK_SETUP_DATA_READY: lifts the board's fixed pages to the top level, makes the special ones
// ordinary, and builds the menu tab order of the current boot flow.
UINTN PatchSetupPageLinks();
// HOOK_LOAD_DEFAULTS: loads the given defaults into the variable cache.
void LoadDefaultsHandler(void* defaults, UINT64 message);
