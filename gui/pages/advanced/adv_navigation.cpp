// Walking the setup pages in the frame: tabs, REF links, back links, the focus a page gets when
// it is shown again, and the help of the focused row.
#include <cstring>

#include "boot/secure_boot/setup_hooks.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/variable_by_name.h"
#include "gui/pages/advanced/adv_frame.h"
#include "gui/pages/common/page_template.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/widget_factory.h"
#include "gui/widgets/page_container.h"

namespace {

// Byte of the Setup variable that turns the page transitions off when it is non-zero.
constexpr UINTN kSetupNoTransitionsByte = 437;
// Marks a control without help; AdvShowItemHelp then shows an empty text and loads nothing.
constexpr UINT16 kNoHelpString = 0xFFFF;
constexpr UINT32 kTextValueType = 105;
// The notification that scrolls the focused row into sight.
constexpr UINT32 kNotifyRevealFocused = 36876;

PAGE_NODE* PageArea() { return PageNodeFindById(gAdvFrameRoot, ADV_NODE_PAGE_AREA); }

// Null for a missing page or for data of another kind, so the result must be checked unless the
// page came from ForEachTabPage, which has already done so.
UI_CONTROL_DESC* TabData(const PAGE_NODE* tabPage) {
  return tabPage != nullptr && PageNodeDataKind(tabPage) == UI_DESC_CONTROL
             ? static_cast<UI_CONTROL_DESC*>(tabPage->Data)
             : nullptr;
}

// Tabs of removed form sets stay in the tree but are never shown again.
bool IsHiddenTab(const PAGE_NODE* tab) {
  // Bounded by the capacity as well, so a count beyond it cannot lead past the end of the array.
  for (UINTN i = 0; i < gHiddenTabCount && i < kHiddenTabCapacity; ++i) {
    if (gHiddenTabList[i] == tab) return true;
  }
  return false;
}

// The tab pages of the page area in order, hidden ones included.
template <typename Visit>
void ForEachTabPage(Visit visit) {
  PAGE_NODE* area = PageArea();
  if (area == nullptr) return;
  for (PAGE_NODE* child = area->FirstChild; child != nullptr; child = child->Next) {
    // The visitor returns true to stop the walk. It sees only pages with control data and may use
    // TabData without a check.
    if (child->NodeId == ADV_NODE_TAB_PAGE && TabData(child) != nullptr && visit(child)) return;
  }
}

bool TransitionsEnabled() {
  void* setup = nullptr;
  UINTN size = 0;
  // A Setup variable too short to hold the byte counts as absent: no transitions.
  if (GetVariableByName(u"Setup", &SETUP_VARIABLE_GUID, &setup, &size) != EFI_SUCCESS || setup == nullptr ||
      size <= kSetupNoTransitionsByte)
    return false;
  // Zero means transitions on. The size check above ensures that the variable has at least 438
  // bytes.
  return static_cast<const UINT8*>(setup)[kSetupNoTransitionsByte] == 0;
}

// The keys that find a control's row again after the rows were rebuilt from copies.
void ControlKeys(const SETUP_CONTROL* control, UINT32 keys[2]) {
  // Ids and not pointers, as a rebuilt row has another control object. The prompt id separates
  // rows that share a question id.
  keys[0] = control->QuestionId;
  keys[1] = control->PromptId;
}

void FocusView(CViewElement* view) {
  if (view != nullptr) GetInputManager().SetFocus(view);
}

// Binds the help panel to a text (null: empty).
void SetHelpText(const CHAR16* text) {
  PAGE_NODE* help = PageNodeFindById(gAdvFrameRoot, ADV_NODE_HELP);
  if (help == nullptr || help->Widget == nullptr) return;
  // The widget owns what it is bound to: it gets a copy of its own.
  CHAR16* shown = WideStrDup(text != nullptr ? text : u"");
  // Without memory for the copy the old help text stays on screen.
  if (shown == nullptr) return;
  UINTN length = 0;
  while (shown[length] != 0) ++length;
  help->Widget->SetValueType(kTextValueType);
  // The size is in bytes and includes the terminator: "abc" gives (3 + 1) * 2 = 8.
  help->Widget->Bind(shown, static_cast<UINT32>((length + 1) * sizeof(CHAR16)));
}

// Steps shared by a page opening and a tab: rows in step, widgets made, the page brought up.
void ShowTabPage(PAGE_NODE* tabPage, PAGE_NODE* refreshRoot) {
  PageNodeDetectChanges(tabPage);
  gUiPageIsNew = 1;
  // Widgets are made on the first showing only; later showings reuse them and just refresh.
  if (tabPage->Widget == nullptr) {
    PageNodeCreateWidgets(tabPage);
    PageNodeApplyPass(tabPage, PASS_ATTRIBUTES);
    PageNodeApplyPass(tabPage, PASS_VALUES);
  }
  // AdvOpenPageNumber passes the whole frame here, a tab activation only the tab page.
  PageNodeRefresh(refreshRoot);
  gUiPageIsNew = 0;

  // The order matters: the old current tab must be saved before it is replaced, because
  // AdvStartTransition works on this pair. Showing the same page again makes both equal.
  gAdvPreviousTab = gAdvCurrentTab;
  gAdvCurrentTab = tabPage;
  gUiCurrentTab = tabPage;
  if (CViewElement* view = PageNodeView(tabPage)) {
    // The callers have hidden all tab pages before, so this one is the only page made visible.
    view->SetVisible(true);
    view->BringToFront();
  }
  gAdvCurrentFormId = TabData(tabPage)->FormId;

  if (gAdvRestoreFocus) {
    // The request counts for one showing. It is cleared even if the row is not found, and the
    // focus then goes to the first focusable view below.
    gAdvRestoreFocus = 0;
    if (PAGE_NODE* row = AdvFindRememberedRow(tabPage); row != nullptr && row->Widget != nullptr) {
      CViewElement* view = row->Widget->GetView();
      CViewElement* focusable = view->FindFirstFocusable(view);
      FocusView(focusable);
      // The focusable view may be an inner part without an owner; the notification goes to the
      // nearest view up the tree that has one.
      CViewElement* owned = focusable;
      while (owned != nullptr && owned->GetOwner() == nullptr) owned = owned->GetParent();
      GetDirtyObjectList().Flush();
      if (owned != nullptr) owned->Notify(kNotifyRevealFocused);
      return;
    }
  }
  if (tabPage->FirstChild != nullptr) {
    if (CViewElement* first = PageNodeView(tabPage->FirstChild)) FocusView(first->FindFirstFocusable(first));
  }
}

PAGE_NODE* BuildAndFindTab(UINT16 pageNumber) {
  // Pages are built on their first visit. The result is still null if the build brings no visible
  // tab for the number.
  PAGE_NODE* tab = AdvFindTabByPage(pageNumber);
  if (tab == nullptr) {
    AdvBuildPageRange(pageNumber, pageNumber + 1U);
    tab = AdvFindTabByPage(pageNumber);
  }
  return tab;
}

}  // namespace

PAGE_NODE* AdvFindTabByPage(UINT16 pageNumber) {
  PAGE_NODE* found = nullptr;
  ForEachTabPage([&](PAGE_NODE* tab) {
    // Hidden tabs are passed over, so a rebuilt page is found even while the old tab with the same
    // number is still in the tree.
    if (TabData(tab)->PageNumber != pageNumber || IsHiddenTab(tab)) return false;
    found = tab;
    return true;
  });
  return found;
}

void* AdvFindBoundTab(UINTN pageNumber, UINT16 formId, UINT64 hiiHandle) {
  // Checked before the cast, which would turn 0x10005 into page 5.
  PAGE_NODE* tab = pageNumber <= 0xFFFF ? AdvFindTabByPage(static_cast<UINT16>(pageNumber)) : nullptr;
  if (tab == nullptr || TabData(tab)->FormId != formId) return nullptr;
  const auto* page = static_cast<const SETUP_PAGE*>(TabData(tab)->Target);
  // Page number and form id can match for a page of another form set; the HII handle settles it.
  return page != nullptr && page->HiiHandle == hiiHandle ? tab : nullptr;
}

// Searches by form id and, unlike AdvFindTabByPage, does not leave out hidden tabs. The first
// match in tree order wins.
PAGE_NODE* AdvFindTabByMenuKey(UINT16 formId) {
  PAGE_NODE* found = nullptr;
  ForEachTabPage([&](PAGE_NODE* tab) {
    if (TabData(tab)->FormId != formId) return false;
    found = tab;
    return true;
  });
  return found;
}

PAGE_NODE* AdvFindTabButton(UINT16 formId) {
  PAGE_NODE* strip = PageNodeFindById(gAdvFrameRoot, ADV_NODE_TAB_STRIP);
  if (strip == nullptr) return nullptr;
  for (PAGE_NODE* tab = strip->FirstChild; tab != nullptr; tab = tab->Next) {
    const auto* record = static_cast<const ADV_TAB_RECORD*>(PageItemRecord(tab));
    // Children of the strip without a tab record are skipped.
    if (record != nullptr && record->FormId == formId) return tab;
  }
  return nullptr;
}

void AdvHideAllTabPages() {
  ForEachTabPage([](PAGE_NODE* tab) {
    if (CViewElement* view = PageNodeView(tab)) view->SetVisible(false);
    // Returning false keeps the walk going, so every page is reached. Pages without a view yet
    // have nothing to hide.
    return false;
  });
}

namespace {

// The page container that shows a tab page, or null before its widget exists.
CPageContainer* PageContainer(const PAGE_NODE* tabPage) {
  // The widget type is tested first because the cast itself checks nothing.
  return tabPage != nullptr && tabPage->WidgetType == WIDGET_PAGE_CONTAINER
             ? static_cast<CPageContainer*>(tabPage->Widget)
             : nullptr;
}

void StopTransition(const PAGE_NODE* tabPage) {
  if (CPageContainer* page = PageContainer(tabPage); page != nullptr && page->IsTransitionRunning())
    page->EndTransition();
}

}  // namespace

// Call it before ShowTabPage, which replaces the previous and current tab; a page dropped from
// that pair can no longer be stopped from here.
void AdvStopTransitions() {
  StopTransition(gAdvPreviousTab);
  StopTransition(gAdvCurrentTab);
}

// Call it after ShowTabPage has set both tabs. If they are the same page, only the slide runs.
void AdvStartTransition() {
  // The page left fades out while the new one slides in from the right.
  if (CPageContainer* previous = PageContainer(gAdvPreviousTab);
      previous != nullptr && previous != PageContainer(gAdvCurrentTab)) {
    StopTransition(gAdvPreviousTab);
    previous->SetFadeFlag(true);
    previous->StartTransition();
  }
  if (CPageContainer* current = PageContainer(gAdvCurrentTab)) {
    current->SetFadeFlag(false);
    current->StartTransition();
  }
  CInputManager& input = GetInputManager();
  // A step that is already waiting is cancelled and the animation hooks are run at once, so the
  // first step does not wait for it.
  if (input.IsAnimationStepPending()) {
    input.CancelAnimationStep();
    input.DispatchEventHooks(EVENT_HOOK_ANIMATION);
  }
}

void AdvRecordTabPage(UINT16 pageNumber) {
  UINT16 formId = ADV_FORM_FAVORITES;
  if (!gAdvFromFavorites) {
    // Up to the top-level page that the tab stands for; a loop of parents ends the walk.
    const SETUP_PAGE* page = SetupPageAt(pageNumber);
    // The number of pages is the most steps a chain without a loop can need.
    for (UINT32 steps = 0; page != nullptr && steps < OffsetListCount(gPageList); ++steps) {
      const UINT16 parent = page->ParentPageNumber;
      // Example: page 12 has parent 5, and 5 has the root as parent. The walk stops at 5, and the
      // tab for the form of page 5 remembers page 12.
      if (parent == 0 || parent == gAdvRootPageNumber) break;
      const SETUP_PAGE* up = SetupPageAt(parent);
      if (up == nullptr) break;
      page = up;
    }
    if (page == nullptr) return;
    formId = page->FormId;
  }
  if (auto* record = static_cast<ADV_TAB_RECORD*>(PageItemRecord(AdvFindTabButton(formId))))
    record->RememberedPage = pageNumber;
}

void AdvOpenPageNumber(UINT32 number) {
  AdvStopTransitions();
  // Larger numbers would be cut to a wrong page by the cast.
  if (number > 0xFFFF) return;
  const auto pageNumber = static_cast<UINT16>(number);
  PAGE_NODE* tabPage = BuildAndFindTab(pageNumber);
  if (tabPage == nullptr) return;
  // The depth counts how far the user has gone from the favorites page. It changes only after the
  // target was found, and it stops at 0 and 0xFF so that it cannot wrap.
  if (gAdvFromFavorites) {
    if (gAdvNavKind == ADV_NAV_FORWARD && gAdvFavoritesDepth < 0xFF)
      ++gAdvFavoritesDepth;
    else if (gAdvNavKind == ADV_NAV_BACK && gAdvFavoritesDepth > 0)
      --gAdvFavoritesDepth;
  }
  // Back to the default for the next call; AdvOnBackLink sets ADV_NAV_BACK just before it opens a
  // page.
  gAdvNavKind = ADV_NAV_FORWARD;
  AdvHideAllTabPages();
  AdvRecordTabPage(pageNumber);
  gUiCurrentItem = tabPage->Data;
  gAdvCurrentPageNumber = TabData(tabPage)->PageNumber;
  gUiCurrentPage = gAdvCurrentPageNumber;
  ShowTabPage(tabPage, gAdvFrameRoot);
}

EFI_STATUS AdvOnTabActivated(void* tabData, void*, UINT32, UINT32) {
  PAGE_NODE* button = PageNodeFindByData(tabData, gAdvFrameRoot);
  auto* record = static_cast<ADV_TAB_RECORD*>(PageItemRecord(button));
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  // Taken now because ShowTabPage overwrites gAdvCurrentFormId, and the transition below needs the
  // old value.
  const UINT16 formShownBefore = gAdvCurrentFormId;
  gAdvFromFavorites = 0;
  AdvHideAllTabPages();
  AdvStopTransitions();
  // Opens the page last recorded for this tab, which may be a submenu and not the top page.
  PAGE_NODE* tabPage = BuildAndFindTab(record->RememberedPage);
  if (tabPage == nullptr) return EFI_NOT_FOUND;
  gUiCurrentItem = tabData;
  gAdvCurrentPageNumber = TabData(tabPage)->PageNumber;
  gUiCurrentPage = gAdvCurrentPageNumber;
  ShowTabPage(tabPage, tabPage);
  // No transition when the same form is shown again or when AdvFocusMenuTab moved the focus.
  if (TransitionsEnabled() && !gAdvFocusingTab && gAdvCurrentFormId != formShownBefore) AdvStartTransition();
  gAdvSavedData = tabData;
  return EFI_SUCCESS;
}

EFI_STATUS AdvOnBackLink(void* backLinkData, void*, UINT32, UINT32) {
  PAGE_NODE* button = PageNodeFindByData(backLinkData, gAdvFrameRoot);
  const auto* record = static_cast<const ADV_BACK_LINK_RECORD*>(PageItemRecord(button));
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  // Set before the page is opened, since AdvOpenPageNumber reads it for the depth and then resets
  // it.
  gAdvNavKind = ADV_NAV_BACK;
  // At depth 1 the page was opened straight from the favorites, so back leads there and not to the
  // page's parent; the depth then falls to 0. Deeper pages go to their parent.
  if (gAdvFromFavorites && gAdvFavoritesDepth == 1) {
    if (PAGE_NODE* favorites = AdvFindTabByMenuKey(ADV_FORM_FAVORITES))
      AdvOpenPageNumber(TabData(favorites)->PageNumber);
    return EFI_SUCCESS;
  }
  AdvOpenPageNumber(record->ParentPageNumber);
  return EFI_SUCCESS;
}

PAGE_NODE* AdvFindRememberedRow(PAGE_NODE* tabPage) {
  UI_CONTROL_DESC* tabData = TabData(tabPage);
  PAGE_NODE* panel = PageNodeFindPanel(tabPage);
  if (tabData == nullptr || panel == nullptr) return nullptr;
  PAGE_NODE* row = panel->FirstChild;
  // The back link is no setup row and cannot be the remembered one.
  if (row != nullptr && row->NodeId == ADV_ROW_BACK_LINK) row = row->Next;
  for (; row != nullptr; row = row->Next) {
    if (PageNodeDataKind(row) != UI_DESC_CONTROL) continue;
    const auto* control = static_cast<const SETUP_CONTROL*>(static_cast<UI_CONTROL_DESC*>(row->Data)->Target);
    if (control == nullptr) continue;
    UINT32 keys[2];
    ControlKeys(control, keys);
    // Both keys must match those that AdvShowItemHelp stored; the first such row wins.
    if (keys[0] == tabData->RememberedKeys[0] && keys[1] == tabData->RememberedKeys[1]) return row;
  }
  return nullptr;
}

void AdvShowItemHelp(void* descriptor, void* parameter, UINT32, UINT32) {
  const auto* row = static_cast<const UI_CONTROL_DESC*>(descriptor);
  if (row == nullptr || row->Kind != UI_DESC_CONTROL) return;
  // A parameter clears the help but leaves the remembered row as it is.
  if (parameter != nullptr) {
    SetHelpText(nullptr);
    return;
  }
  const auto* control = static_cast<const SETUP_CONTROL*>(row->Target);
  if (control == nullptr) return;
  // Owns the loaded string until the end of the function. That is long enough, as SetHelpText
  // makes its own copy.
  PoolPtr<CHAR16> help;
  if (control->HelpId != kNoHelpString)
    help.Reset(HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(control->HiiHandle), control->HelpId, nullptr));
  SetHelpText(help.Get());
  // Remembers the row on the current tab, so that AdvFindRememberedRow can give it the focus when
  // the page is shown again.
  if (UI_CONTROL_DESC* tabData = TabData(gAdvCurrentTab)) ControlKeys(control, tabData->RememberedKeys);
}

void AdvFocusMenuTab(UINT16 formId) {
  // Raised around both the focus change and the flush, so a tab activation they cause runs without
  // a transition. It is lowered on every path, also when there is no button.
  gAdvFocusingTab = 1;
  PAGE_NODE* button = AdvFindTabButton(formId);
  if (button != nullptr && button->Widget != nullptr) {
    FocusView(button->Widget->GetView());
    GetDirtyObjectList().Flush();
  }
  gAdvFocusingTab = 0;
}
