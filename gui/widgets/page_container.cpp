#include "gui/widgets/page_container.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/view_element.h"

const UI_CLASS_DESCRIPTOR kPageContainerClass = {u"CPageContainer"};
UINT8 gPageRefreshEnabled = 1;

namespace {

constexpr double kOpaque = 255.0;

bool IsMove(UINT32 code) {
  return code == NOTIFY_MOVE_LEFT || code == NOTIFY_MOVE_RIGHT || code == NOTIFY_MOVE_UP || code == NOTIFY_MOVE_DOWN;
}
bool IsForward(UINT32 code) {
  return code == NOTIFY_MOVE_RIGHT || code == NOTIFY_MOVE_DOWN || code == NOTIFY_MOVE_NEXT;
}
bool IsVertical(UINT32 code) { return code == NOTIFY_MOVE_UP || code == NOTIFY_MOVE_DOWN; }

INT32 Lerp(INT32 from, INT32 to, double progress) {
  return static_cast<INT32>(static_cast<double>(to - from) * progress + static_cast<double>(from));
}

}  // namespace

CPageContainer::CPageContainer(CViewElement* parent) : CControl(parent) {
  SetClassDescriptor(&kPageContainerClass);
  transition_.SetDuration(kTransitionMs);
  transition_.SetEasing(EaseCubic);
  transition_.SetTarget(&transitionTarget_);
  transition_.SetId(0);
}

// The transition gives up its ticker slot by itself.
CPageContainer::~CPageContainer() { StopTickTimer(&timerHandle_); }

UINT32 CPageContainer::AddTickTimer(CTimerClient* client, INT32 period) {
  return GetViewTimerService(0)->AddCallbackTimer(client, period);
}

// Only a timer that was registered is stopped: a failed registration left no handle.
void CPageContainer::StopTickTimer(UINT32* handle) {
  if (*handle == kNoTimerHandle) return;
  GetViewTimerService(0)->StopTimer(*handle);
  *handle = kNoTimerHandle;
}

void CPageContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    switch (attribute->Id) {
      case ATTR_NAVIGATION_MODE: navigationMode_ = attribute->ValueAs<UINT8>(); break;
      case ATTR_TICK_PERIOD:
        StopTickTimer(&timerHandle_);
        timerHandle_ = AddTickTimer(&tickSink_, attribute->ValueAs<UINT8>());
        break;
      case ATTR_CLIP_CHILDREN:
        GetClientView()->SetClipChildren(true);
        GetView()->SetClipChildren(true);
        break;
      default: break;
    }
  }
}

void CPageContainer::ReportTick() {
  if (GetCallback() == nullptr) return;
  WIDGET_EVENT event{kPageEventTick};
  InvokeCallback(&event, nullptr);
}

void CPageContainer::OnTick() { ReportTick(); }
void CPageContainer::OnTimer(INT32) { ReportTick(); }

// Actions -----------------------------------------------------------------------------------------

bool CPageContainer::FocusOrAsk(UINT32 action, CViewElement* found) {
  if (found != nullptr) {
    GetInputManager().SetFocus(found);
    return true;
  }
  // Nothing to move to: the page decides.
  if (GetCallback() == nullptr) return false;
  UINT8 consumed = 0;
  WIDGET_EVENT event{action};
  InvokeCallback(&event, &consumed);
  return consumed != 0;
}

// A list between the found view and the nearest page scrolls to its end when it consumes the
// end action. The walk stops at the first page: offered to a page, the end action would start
// this search again without end.
bool CPageContainer::OfferEndToAncestors(CViewElement* found) {
  for (CViewElement* view = found->GetParent(); view != nullptr; view = view->GetParent()) {
    CUiObject* owner = view->GetOwner();
    if (owner == nullptr) continue;
    if (owner->IsClass(&kPageContainerClass) || owner->OnAction(ACTION_END)) break;
  }
  return true;
}

bool CPageContainer::OnAction(UINT32 action) {
  Ref<CUiObject> hold(this);
  CViewElement* found = nullptr;
  switch (action) {
    case ACTION_LEFT:
    case ACTION_UP:
      NavigateFocus(FOCUS_PREVIOUS_ENABLED, &found);
      if (found == nullptr) NavigateFocus(FOCUS_LAST, &found);
      return FocusOrAsk(action, found);
    case ACTION_RIGHT:
    case ACTION_DOWN:
    case ACTION_NEXT:
      NavigateFocus(FOCUS_NEXT_ENABLED, &found);
      if (found == nullptr) NavigateFocus(FOCUS_FIRST, &found);
      return FocusOrAsk(action, found);
    case ACTION_HOME: GetInputManager().FocusFirst(); return true;
    case ACTION_END:
      NavigateFocus(FOCUS_LAST_ENABLED, &found);
      if (found == nullptr) return FocusOrAsk(action, nullptr);
      GetInputManager().SetFocus(found);
      return OfferEndToAncestors(found);
    default: return FocusOrAsk(action, nullptr);
  }
}

// Notifications ----------------------------------------------------------------------------------

bool CPageContainer::IsRootView() const {
  const CViewElement* own = GetView();
  return own == nullptr || own->GetParent() == nullptr || own == GetRootViewHolder()->GetView();
}

CUiObject* CPageContainer::EnclosingControl() const {
  for (CViewElement* view = GetView()->GetParent(); view != nullptr; view = view->GetParent()) {
    if (view->GetOwner() != nullptr) return view->GetOwner();
  }
  return nullptr;
}

void CPageContainer::PassOn(UINT32 code) { GetView()->NotifyAncestors(code); }

bool CPageContainer::SearchFocus(bool forward, bool wrap) {
  CViewElement* own = GetView();
  CViewElement* current = own->GetDefaultChild();
  // Before any child held the focus there is no sibling to start from: only the wrap searches.
  CViewElement* start = nullptr;
  if (current != nullptr) start = forward ? current->GetNextSibling() : current->GetPrevSibling();
  CViewElement* found = forward ? own->FindFirstFocusable(start) : own->FindLastFocusable(start);
  // One more pass over every child ends the search, whatever the children hold.
  if (found == nullptr && wrap)
    found = forward ? own->FindFirstFocusable(own->GetFirstChild()) : own->FindLastFocusable(own->GetLastChild());
  if (found == nullptr) return false;
  GetInputManager().SetFocus(found);
  return true;
}

void CPageContainer::RecordFocusPath(bool select) {
  CViewElement* own = GetView();
  own->SetDefaultChild(gFocusedView);
  gFocusedView = own;
  own->NotifyAncestors(NOTIFY_FOCUS_GAINED);
  if (select) own->SelectDefaultChild();
}

void CPageContainer::ApplyNavigationMode(UINT32 code) {
  const bool forward = IsForward(code);
  const bool atRoot = EnclosingControl() == GetRootViewHolder();
  switch (navigationMode_) {
    case NAVIGATE_WRAP: SearchFocus(forward, true); return;
    case NAVIGATE_WRAP_AT_ROOT:
      if (!SearchFocus(forward, atRoot) && !atRoot) PassOn(code);
      return;
    case NAVIGATE_LEAVE_DOWN:
    case NAVIGATE_LEAVE_UP:
    case NAVIGATE_LEAVE_VERTICAL:
      if (IsVertical(code)) {
        const bool passesUp = navigationMode_ != NAVIGATE_LEAVE_DOWN;
        const bool passesDown = navigationMode_ != NAVIGATE_LEAVE_UP;
        if (code == NOTIFY_MOVE_UP ? passesUp : passesDown) PassOn(code);
        return;
      }
      SearchFocus(forward, true);
      return;
    case NAVIGATE_ACROSS_AT_ROOT:
      if (!IsVertical(code)) SearchFocus(forward, atRoot);
      return;
    default:  // across only, never wrapping
      if (!IsVertical(code) && !SearchFocus(forward, false)) PassOn(code);
      return;
  }
}

void CPageContainer::OnNotify(UINT32 code) {
  if (IsRootView()) return;
  Ref<CUiObject> hold(this);
  if (navigationMode_ == NAVIGATE_PASS_ALL) return PassOn(code);
  const bool acrossOnly =
      navigationMode_ < NAVIGATE_WRAP || navigationMode_ > NAVIGATE_PASS_ALL || navigationMode_ == NAVIGATE_ACROSS_ONLY;
  if (IsMove(code)) return ApplyNavigationMode(code);
  switch (code) {
    case NOTIFY_MOVE_NEXT:
      if (acrossOnly)
        SearchFocus(true, true);
      else
        PassOn(code);
      return;
    case NOTIFY_FOCUS_GAINED: RecordFocusPath(!acrossOnly); return;
    case kNotifyPopupClosed:
      GetView()->Invalidate();
      PassOn(code);
      return;
    default: return;
  }
}

// Transitions ------------------------------------------------------------------------------------

void CPageContainer::StartTransition() {
  transition_.Stop();
  CViewElement* own = GetView();
  if (home_.X == -1) home_.X = own->GetX();
  if (home_.Y == -1) home_.Y = own->GetY();
  rest_ = home_;
  slideStart_ = {home_.X + own->GetWidth(), home_.Y};
  slideEnd_ = home_;
  if (fade_) own->SetVisible(true);
  StartAnimation(&transition_);
  gPageRefreshEnabled = 0;
}

void CPageContainer::OnTransitionStep(double progress) {
  CViewElement* own = GetView();
  if (own == nullptr) return;
  if (fade_) {
    own->SetAlpha(static_cast<UINT8>((1.0 - progress) * kOpaque));
    return;
  }
  own->SetX(Lerp(slideStart_.X, slideEnd_.X, progress));
  own->SetY(Lerp(slideStart_.Y, slideEnd_.Y, progress));
}

void CPageContainer::OnTransitionEnd() {
  transition_.Stop();
  CViewElement* own = GetView();
  if (own != nullptr && fade_) {
    own->SetAlpha(static_cast<UINT8>(kOpaque));
    own->SetVisible(false);
    fade_ = false;
  } else if (own != nullptr) {
    own->SetX(rest_.X);
    own->SetY(rest_.Y);
  }
  gPageRefreshEnabled = 1;
}
