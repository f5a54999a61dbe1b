// Stand-in for the pages' answers to the setup core until the pages are in the tree: no page
// tree exists and the exit dialogs, having no page to show, show nothing. Apart from the other
// stand-ins so that the setup core links without the front end.
#include "core/variables/setup_front_end.h"

void ExitConfirmSaveAndExit() {}
void ExitConfirmDiscardAndExit() {}
void ExitConfirmResetWithoutSaving() {}
