// The setup core's calls into the graphical front end, answered for a driver built without one:
// no session starts, no page tree exists, and the exit dialogs, having no page to show, show
// nothing.
#include "core/variables/setup_front_end.h"
#include "runtime/debug.h"

UINT32 gUiCurrentPage = 0;

EFI_STATUS UiStartFrontEnd(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  DebugPrint(DebugLevel::Warn, "setup: this driver has no front end to show setup with\n");
  return EFI_UNSUPPORTED;
}

EFI_STATUS UiSelectGraphicsMode(EFI_GRAPHICS_OUTPUT_PROTOCOL*) { return EFI_UNSUPPORTED; }

void AdvBuildPageTrees(UINT32, UINT32) {}

void AdvOpenPage(UINT32) {}

EFI_STATUS UiConfirmPageAction(UINTN) { return EFI_UNSUPPORTED; }

void ExitConfirmSaveAndExit() {}

void ExitConfirmDiscardAndExit() {}

void ExitConfirmResetWithoutSaving() {}
