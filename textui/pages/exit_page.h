// The exit page of the text-mode setup: a page of six built-in items (defaults, save, exit,
// reset) in place of the controls of page 0.
#pragma once

#include "textui/pages/frame.h"

// A built-in statement of the driver's own strings: the item's prompt and help.
struct TUI_EXIT_ITEM {
  UINT16 Reserved0;
  EFI_STRING_ID PromptId;
  EFI_STRING_ID HelpId;
  UINT16 Reserved1;
};
static_assert(sizeof(TUI_EXIT_ITEM) == 8);

constexpr UINTN kExitItemCount = 6;
extern const TUI_EXIT_ITEM gTuiExitItems[kExitItemCount];

// Adds one item as a label; the first that takes the focus becomes current. The count grows in
// every case.
EFI_STATUS TuiFrameAddExitItem(TuiFrame* frame, const TUI_EXIT_ITEM* item, UINT32* count, BOOLEAN* focusPlaced);
// Asks before setup is left without saving: 1 to leave (the changes are discarded), 0 to stay.
UINT8 TuiLeaveDiscardingChanges();
// Replaces the frame's controls by the six exit items.
EFI_STATUS TuiFrameAddExitItems(TuiFrame* frame);
