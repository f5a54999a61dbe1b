// The frame's driver-life state. It lives apart from the frame's construction because the setup
// core reaches the page trees (to build and open pages) also where no front end was started.
#include "gui/pages/advanced/adv_frame.h"

PAGE_NODE* gAdvFrameRoot = nullptr;
PAGE_NODE** gUiPageTabList = nullptr;
UINTN gUiPageTabCount = 0;
void* gHiddenTabList[kHiddenTabCapacity] = {};
UINTN gHiddenTabCount = 0;
PAGE_NODE** gUiPageTabExclusions = nullptr;
UINTN gUiPageTabExclusionCount = 0;
UINT16 gAdvStartPage = ADV_FORM_START;

PAGE_NODE* gAdvCurrentTab = nullptr;
PAGE_NODE* gAdvPreviousTab = nullptr;
UINT16 gAdvRootPageNumber = 0;
UINT16 gAdvCurrentPageNumber = 0;
UINT16 gAdvCurrentFormId = 0;
UINT8 gAdvFromFavorites = 0;
UINT8 gAdvFavoritesDepth = 0;
UINT8 gAdvNavKind = ADV_NAV_FORWARD;
UINT8 gAdvRestoreFocus = 0;
UINT8 gAdvFocusingTab = 0;
void* gAdvSavedData = nullptr;
UINT32 gAdvBootFlowPageRequest = 0;

const UINT16 gAdvPrebuiltPages[] = {10009, 10010, 10003, 10013, 10015, 10017, 10018, kAdvPrebuiltEnd};

ADV_PAGE_TREE_OPS gAdvPageTreeOps = {};

void AdvBuildPageTrees(UINT32 first, UINT32 end) {
  if (gAdvPageTreeOps.BuildPageTrees != nullptr) gAdvPageTreeOps.BuildPageTrees(first, end);
}

void AdvOpenPage(UINT32 pageNumber) {
  if (gAdvPageTreeOps.OpenPage != nullptr) gAdvPageTreeOps.OpenPage(pageNumber);
}

void* AdvFindTabByPage(UINTN pageNumber, UINT16 formId, UINT64 hiiHandle) {
  return gAdvPageTreeOps.FindTabByPage != nullptr ? gAdvPageTreeOps.FindTabByPage(pageNumber, formId, hiiHandle)
                                                  : nullptr;
}
