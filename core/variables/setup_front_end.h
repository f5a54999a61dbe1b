// What the setup core needs from the graphical front end above it: a setup session, the
// graphics mode, the page trees and the exit dialogs. The core calls these while it carries out
// the user's and the drivers' requests; it never draws a page itself.
//
// The session's own calls go through SETUP_FRONT_END, which the driver installs when it starts,
// so that the setup core links without the front end's drawing libraries; the page functions
// are defined by the pages.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"
#include "uefi/system_table.h"

struct SETUP_FRONT_END {
  EFI_STATUS (*Start)(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
  EFI_STATUS (*EnterGraphicalSetup)();
  EFI_STATUS (*SelectGraphicsMode)(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics);
  EFI_STATUS (*ConfirmPageAction)();
  void (*RebindDynamicPages)();
};
// Null while the driver has no front end; each call below then does nothing and says so.
extern const SETUP_FRONT_END* gSetupFrontEnd;

// Runs a whole setup session on the screen and returns when the user left it. EFI_NOT_FOUND,
// and no session, without a screen or a pointer source; the status of a first entry whose
// tables could not be built; otherwise EFI_SUCCESS (unless a setting reset the platform).
// EFI_UNSUPPORTED, with a line in the debug log, without a front end.
EFI_STATUS UiStartFrontEnd(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
// Enters the graphical setup of a running session: the first entry builds the setup core's
// tables; then the start page. The front end's own pages re-enter it too.
EFI_STATUS UiEnterGraphicalSetup();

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
