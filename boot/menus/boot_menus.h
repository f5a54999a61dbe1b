// The boot-now menus: ways to pick one boot-list entry outside setup and boot it. The boot-now
// list is their shared model: every boot-list entry in BootOrder order (legacy groups counted as
// their devices) with its name, and the one entry chosen, which BootMenuBootSelection boots. The
// chosen value is the entry's index in that same order, so the device booted is the one named.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID BOOT_NOW_COUNT_GUID = {0x052E6EB0, 0xF240, 0x42C5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xC6, 0xB4}};
constexpr EFI_GUID BBS_POPUP_CALLED_GUID = {
    0xB540A530, 0x6978, 0x4DA7, {0x91, 0xCB, 0x72, 0x07, 0xD7, 0x64, 0xD2, 0x62}};

struct BOOT_MENU_ENTRY {
  CHAR16* Name;  // pool copy; null for an entry without a name
  UINT32 Index;  // in the boot list, in BootOrder order
};
static_assert(sizeof(BOOT_MENU_ENTRY) == 16);

extern BOOT_MENU_ENTRY* gBootMenuEntries;
extern UINT32 gBootMenuCount;
// The entry to boot; 0 (the first in BootOrder) when none was chosen.
extern UINT32 gBootMenuSelection;
// The text-mode menu's highlighted entry and the row of the highlight inside its window.
extern UINT32 gBootMenuIndex;
extern UINT32 gBootMenuWindowRow;

// Builds the boot-now list: setup-entry signals, BootNowCount, the variable cache, the 100 x 31
// layout, then one entry per boot-list entry.
EFI_STATUS BootMenuPrepare();
// Names longer than 28 characters become their first 25 and "...".
void BootMenuShortenNames();
// The text-mode "BBS MENU" on ConOut and ConIn; fills gBootMenuSelection.
UINTN BootMenuShow();
// Boots the chosen entry and, when it returns, every other entry that is not disabled; nothing
// when setup was asked for.
UINTN BootMenuBootSelection();
// The boot-device popup through the POST menu: fills gBootMenuSelection or asks for setup.
UINTN BootDevicePopup();
// The handler of the BBS popup hook: notes that the popup was called, then boots the choice.
UINTN ShowBbsPopup();
