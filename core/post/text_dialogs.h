// The boxes of the POST display protocol, drawn by the text-mode layer above, which defines
// these. They take UTF-16 texts: each box kind stores them under string ids of its own in the
// driver's strings before it shows the box. At POST time, when no application owns the input, a
// box makes its own action input for the time it is shown.
#pragma once

#include "core/post/post_display.h"
#include "uefi/base.h"

enum POST_PROGRESS_ACTION : UINT8 {
  POST_PROGRESS_CREATE = 1,
  POST_PROGRESS_UPDATE = 2,
  POST_PROGRESS_CLOSE = 3,
};

// Shows a message box of a TUI_MESSAGE_BOX_TYPE until a button is chosen; the button (0 first) to
// selection when given. The failure to make an action input or the box is returned.
EFI_STATUS TuiShowMessageBoxTexts(const CHAR16* title, const CHAR16* message, UINT8 boxType, UINT8* selection);
// The box of member 14: a legend on its border, the caller's buttons and hot keys. A hot key ends
// the box with the key copied out and no selection (255).
EFI_STATUS PostMessageBoxExRun(const CHAR16* title, const CHAR16* message, const CHAR16* legend, UINT32 scheme,
                               UINT8 boxType, const UINT16* buttons, UINT16 buttonCount, const POST_HOT_KEY* hotKeys,
                               UINT16 hotKeyCount, UINT8* selection, POST_HOT_KEY* key);
// Creates, updates (percent, and a new message when given; a key pressed meanwhile is copied out)
// or closes a progress box; the box travels in *box.
EFI_STATUS PostProgressBoxRun(UINT8 action, const CHAR16* title, const CHAR16* message, const CHAR16* footer,
                              UINTN percent, void** box, POST_HOT_KEY* key);
// Shows a box without buttons and returns. With seconds, a timer event (returned in *event) takes
// it down; only one such box exists, so a new one first takes down the one before.
EFI_STATUS PostShowTimedBox(const CHAR16* title, const CHAR16* message, UINTN seconds, EFI_EVENT* event);
// The menu of member 13: the caller's items in a popup list; *selection, the caller's index of
// the item to start on, receives the index of the item chosen. EFI_ABORTED for Escape or a menu
// hot key (an item of attribute 3), EFI_UNSUPPORTED when no item can be chosen. Items with
// string id 1 are left out of the list and marked attribute 2 in the caller's array.
EFI_STATUS PostMenuRun(EFI_HII_HANDLE hiiHandle, EFI_STRING_ID titleId, EFI_STRING_ID legendId, POST_MENU_ITEM* items,
                       UINT16 count, UINT16* selection);
// The menus being shown, one inside another when an item's callback opens a menu.
extern UINT32 gPostMenuDepth;
// The entry form of member 17: prompted fields under a title (0xFFFF: none). The texts go back to
// the caller's buffers only when the last field is confirmed; EFI_ABORTED for Escape,
// EFI_INVALID_PARAMETER for a field without buffer or length, EFI_UNSUPPORTED when the box does
// not fit on the screen.
EFI_STATUS PostTextBoxRun(EFI_HII_HANDLE hiiHandle, EFI_STRING_ID titleId, TEXT_BOX_FIELD* fields, UINT16 count,
                          TEXT_BOX_CHECK check);
