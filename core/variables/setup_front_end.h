// What the setup core needs from the front end above it, which defines it: the graphics mode,
// the page trees and the exit dialogs (a session itself starts through core/browser/front_end.h).
// The core calls these while it carries out the user's and the drivers' requests; it never draws
// a page itself.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// The page number the front end shows.
extern UINTN gUiCurrentPage;

// Selects the display mode that setup draws in.
EFI_STATUS UiSelectGraphicsMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics);

// Builds the menu trees of the pages first to end - 1 of the page list.
void AdvBuildPageTrees(UINT32 firstPage, UINT32 endPage);
// Shows a page, building its tree on first use.
void AdvOpenPage(UINT32 pageNumber);
// The Back action of the current page: its parent page, or the leave box at the top.
EFI_STATUS UiConfirmPageAction(UINTN unused);

// The confirmations of the drivers' SUBMIT, EXIT and RESET requests; each carries out its
// action when the user confirms it.
void ExitConfirmSaveAndExit();
void ExitConfirmDiscardAndExit();
void ExitConfirmResetWithoutSaving();

// The Advanced Mode tab that shows a page, when it is still bound to that form and form set;
// null when there is none.
void* AdvFindTabByPage(UINTN pageNumber, UINT16 formId, UINT64 hiiHandle);
// Tabs whose pages went with a removed form set; the front end hides them.
constexpr UINTN kHiddenTabCapacity = 64;
extern void* gHiddenTabList[kHiddenTabCapacity];
extern UINTN gHiddenTabCount;
// The page trees take the page list of a dynamic parse in place of the one they mirrored.
void UiRebindDynamicPages();
