// Stand-in for the pages' answers to the setup core until the pages are in the tree: no page
// tree exists and the exit dialogs, having no page to show, show nothing. Apart from the other
// stand-ins so that the setup core links without the front end.
#include "core/variables/setup_front_end.h"

void* gHiddenTabList[kHiddenTabCapacity] = {};
UINTN gHiddenTabCount = 0;

void AdvBuildPageTrees(UINT32, UINT32) {}
void AdvOpenPage(UINT32) {}
void ExitConfirmSaveAndExit() {}
void ExitConfirmDiscardAndExit() {}
void ExitConfirmResetWithoutSaving() {}
void* AdvFindTabByPage(UINTN, UINT16, UINT64) { return nullptr; }
