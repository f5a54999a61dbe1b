// The setup UI that the browser runs: the graphical front end, a layer above the setup core. The
// front end puts its entry points here when the driver starts; until a build of the driver has
// one, entering setup says so and returns.
#pragma once

#include "uefi/base.h"
#include "uefi/system_table.h"

struct SETUP_FRONT_END {
  // Runs a whole setup session on the screen; the front end's status.
  EFI_STATUS (*Start)(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
  // The setup proper within a session; the first entry builds the setup core's tables.
  EFI_STATUS (*EnterGraphicalSetup)();
  // The Advanced Mode tab that shows a page, when it is still bound to that form and form set;
  // null when there is none.
  void* (*FindTabByPage)(UINTN pageNumber, UINT16 formId, UINT64 hiiHandle);
  // The page tree takes the page list of a dynamic parse in place of the one it mirrored.
  void (*RebindDynamicPages)();
};

// Null while the driver has no front end.
extern const SETUP_FRONT_END* gSetupFrontEnd;

// The page on screen (kNoUiPage when none); the front end keeps it up to date.
constexpr UINTN kNoUiPage = ~UINTN{0};
extern UINTN gUiCurrentPage;

// Advanced Mode tabs whose pages went with a removed form set; the front end hides them.
constexpr UINTN kHiddenTabCapacity = 64;
extern void* gHiddenTabList[kHiddenTabCapacity];
extern UINTN gHiddenTabCount;

// Starts the front end for a setup session. EFI_UNSUPPORTED, with a line in the debug log, when
// the driver has none.
EFI_STATUS UiStartFrontEnd(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
// Enters the graphical setup of a running session (the front end's own pages re-enter it too).
// EFI_UNSUPPORTED when the driver has no front end.
EFI_STATUS UiEnterGraphicalSetup();

// The front end's tab of a page bound to that form and form set; null without a front end.
void* AdvFindTabByPage(UINTN pageNumber, UINT16 formId, UINT64 hiiHandle);
// Rebinds the page tree after a dynamic parse; nothing without a front end.
void UiRebindDynamicPages();
