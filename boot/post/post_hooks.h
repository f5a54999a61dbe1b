// The platform's POST handlers on the hook table: the key and pointer maps, the text-mode
// colours, the OsIndications request, the POST key watcher and the boot password check.
#pragma once

#include "core/hooks/hook_defaults.h"
#include "uefi/base.h"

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
