// The setup core's calls into the graphical front end, answered for a driver built without one:
// no graphics mode is chosen, no page tree exists, and the exit dialogs, having no page to show,
// show nothing.
#include "core/variables/setup_front_end.h"

UINTN gUiCurrentPage = 0;

EFI_STATUS UiSelectGraphicsMode(EFI_GRAPHICS_OUTPUT_PROTOCOL*) { return EFI_UNSUPPORTED; }

void AdvBuildPageTrees(UINT32, UINT32) {}

void AdvOpenPage(UINT32) {}

EFI_STATUS UiConfirmPageAction(UINTN) { return EFI_UNSUPPORTED; }

void ExitConfirmSaveAndExit() {}

void ExitConfirmDiscardAndExit() {}

void ExitConfirmResetWithoutSaving() {}

void* AdvFindTabByPage(UINTN, UINT16, UINT64) { return nullptr; }

void* gHiddenTabList[kHiddenTabCapacity] = {};
UINTN gHiddenTabCount = 0;

void UiRebindDynamicPages() {}
