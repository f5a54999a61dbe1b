// The setup core's calls into the graphical front end, answered for a driver built without one:
// no graphics mode is chosen, no page tree exists, and the exit dialogs, having no page to show,
// show nothing. The page trees are the pages' own (gui/pages/).
#include "core/variables/setup_front_end.h"

UINTN gUiCurrentPage = 0;

EFI_STATUS UiSelectGraphicsMode(EFI_GRAPHICS_OUTPUT_PROTOCOL*) { return EFI_UNSUPPORTED; }

EFI_STATUS UiConfirmPageAction(UINTN) { return EFI_UNSUPPORTED; }

void ExitConfirmSaveAndExit() {}

void ExitConfirmDiscardAndExit() {}

void ExitConfirmResetWithoutSaving() {}

void UiRebindDynamicPages() {}
