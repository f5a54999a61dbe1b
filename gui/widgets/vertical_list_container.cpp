#include "gui/widgets/vertical_list_container.h"

#include <algorithm>

#include "core/hooks/actions.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/scroll_view.h"
#include "gui/widgets/stack_layout.h"
#include "gui/widgets/widget_values.h"

const UI_CLASS_DESCRIPTOR kVerticalListContainerClass = {u"CVerticalListContainer"};

namespace {

INT32 Top(const CViewElement* view) { return view->GetAbsoluteY(); }
INT32 Bottom(const CViewElement* view) { return view->GetAbsoluteY() + view->GetHeight(); }

CViewElement* FirstVisibleChild(const CViewElement* view) {
  for (CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetVisible()) return child;
  }
  return nullptr;
}

CViewElement* LastVisibleChild(const CViewElement* view) {
  for (CViewElement* child = view->GetLastChild(); child != nullptr; child = child->GetPrevSibling()) {
    if (child->GetVisible()) return child;
  }
  return nullptr;
}

}  // namespace

CVerticalListContainer::CVerticalListContainer(CViewElement* parent) : CControl(parent) {
  SetClassDescriptor(&kVerticalListContainerClass);
  scroll_ = new CScrollView(GetClientView(), SCROLL_VIEW_VERTICAL);
  scroll_->Release();  // the viewport keeps it
  content_ = new CViewElement(scroll_->GetView());
  content_->SetAutoSize(false);
  content_->SetAutoHeight(true);
  layout_ = AttachStackLayout(content_, STACK_VERTICAL, 0, 0);
  scroll_->SetContent(content_);
}

INT32 CVerticalListContainer::StepMargin() const {
  return ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], gUiScaleY);
}
INT32 CVerticalListContainer::EndMargin() const {
  return ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], gUiScaleX);
}

void CVerticalListContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  // Both are scaled horizontally, the spacing between rows too.
  layout_->SetParam6(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_START_OFFSET], gUiScaleX));
  layout_->SetParam7(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], gUiScaleX));
  content_->RequestLayout();
}

void FitListToWidth(CUiElement* list, CViewElement* viewport, CViewElement* content) {
  CViewElement* client = list->GetClientView();
  client->SetWidth(list->GetView()->GetWidth() - 2 * list->GetClientInsetX());
  if (!content->GetAutoWidth()) content->SetWidth(client->GetWidth());
  viewport->SetWidth(client->GetWidth());
}

void FitListToHeight(CUiElement* list, CViewElement* viewport, CViewElement* content) {
  CViewElement* client = list->GetClientView();
  client->SetHeight(list->GetView()->GetHeight() - 2 * list->GetClientInsetY());
  if (!content->GetAutoHeight()) content->SetHeight(client->GetHeight());
  viewport->SetHeight(client->GetHeight());
}

// The content's height always follows its items.
void CVerticalListContainer::OnWidthChanged() { FitListToWidth(this, scroll_->GetView(), content_); }
void CVerticalListContainer::OnHeightChanged() { FitListToHeight(this, scroll_->GetView(), content_); }

bool CVerticalListContainer::OnAction(UINT32 action) {
  FinishScrollIntoView();
  switch (action) {
    case ACTION_UP: return MoveUp();
    case ACTION_DOWN: return MoveDown();
    case ACTION_PAGE_UP: PageUp(); return true;
    case ACTION_PAGE_DOWN: PageDown(); return true;
    case ACTION_HOME: Home(); return true;
    case ACTION_END: End(false); return true;
    case ACTION_SHOW_END: End(true); return true;
    default: return false;
  }
}

bool CVerticalListContainer::MoveUp() {
  CViewElement* own = GetView();
  CViewElement* current = own->GetDefaultChild();
  if (current == nullptr) return true;
  CViewElement* target = own->FindLastFocusable(current->GetPrevSibling());
  if (target == nullptr) {
    Home();
    return true;
  }
  if (target->IsWithin(content_) && Top(target) < Top(GetClientView()))
    ScrollChildIntoViewAnimated(content_, target, GetClientView(), StepMargin(), SCROLL_VERTICAL, SCROLL_EDGE_LEADING);
  GetInputManager().SetFocus(target);
  return true;
}

bool CVerticalListContainer::MoveDown() {
  CViewElement* own = GetView();
  CViewElement* current = own->GetDefaultChild();
  if (current == nullptr) return true;
  CViewElement* target = own->FindFirstFocusable(current->GetNextSibling());
  if (target == nullptr) {
    End(false);
    return true;
  }
  if (target->IsWithin(content_) && Bottom(target) > Bottom(GetClientView()))
    ScrollChildIntoViewAnimated(content_, target, GetClientView(), StepMargin(), SCROLL_VERTICAL, SCROLL_EDGE_TRAILING);
  GetInputManager().SetFocus(target);
  return true;
}

void CVerticalListContainer::FocusFirstInSight() {
  CViewElement* own = GetView();
  for (CViewElement* child = content_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CViewElement* found = own->FindFirstFocusable(child);
    if (found != nullptr && Top(found) > Top(own) && Top(found) < Bottom(own)) {
      GetInputManager().SetFocus(found);
      return;
    }
  }
}

// One page is the list's height, cut short at the row that crosses the bottom edge, so that
// row comes out whole at the top.
void CVerticalListContainer::PageDown() {
  const CViewElement* own = GetView();
  if (content_->GetHeight() < own->GetHeight()) return;
  INT32 amount = own->GetHeight();
  for (const CViewElement* child = content_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (Top(child) > Bottom(own)) break;
    if (Bottom(child) > Bottom(own)) {
      amount = Top(child) - Top(own);
      break;
    }
  }
  const INT32 contentBottom = content_->GetHeight() + content_->GetY();
  const INT32 rest = contentBottom - amount;
  if (rest <= 0) return;
  // The last page puts the content's bottom on the list's bottom.
  const INT32 step = rest > amount ? amount : contentBottom - own->GetHeight();
  content_->SetY(content_->GetY() - step);
  if (step != 0) FocusFirstInSight();
}

// The mirror of page down: the row that crosses the top edge comes out whole at the bottom.
void CVerticalListContainer::PageUp() {
  const CViewElement* own = GetView();
  if (content_->GetHeight() < own->GetHeight()) return;
  INT32 amount = own->GetHeight();
  for (const CViewElement* child = content_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (Top(child) >= Top(own)) break;
    if (Bottom(child) > Top(own)) {
      amount = own->GetHeight() - (Bottom(child) - Top(own));
      break;
    }
  }
  if (content_->GetY() == 0) return;
  const INT32 step = std::min(-content_->GetY(), amount);
  content_->SetY(content_->GetY() + step);
  if (step != 0) FocusFirstInSight();
}

void CVerticalListContainer::Home() {
  CViewElement* first = FirstVisibleChild(content_);
  if (first == nullptr) return;
  if (content_->GetHeight() > GetClientView()->GetHeight())
    ScrollChildIntoViewAnimated(content_, first, GetClientView(), EndMargin(), SCROLL_VERTICAL, SCROLL_EDGE_LEADING);
  if (CViewElement* found = GetView()->FindFirstFocusable(first)) GetInputManager().SetFocus(found);
}

// With showOnly the last item shows and drops the focus once, and the keyboard focus stays.
void CVerticalListContainer::End(bool showOnly) {
  CViewElement* last = LastVisibleChild(content_);
  if (last == nullptr) return;
  if (content_->GetHeight() > GetClientView()->GetHeight())
    ScrollChildIntoViewAnimated(content_, last, GetClientView(), EndMargin(), SCROLL_VERTICAL, SCROLL_EDGE_TRAILING);
  CViewElement* found = GetView()->FindLastFocusable(last);
  if (found == nullptr) return;
  if (!showOnly) {
    GetInputManager().SetFocus(found);
    return;
  }
  Ref<CViewElement> hold(found);
  found->OnFocusGained();
  found->OnFocusLost();
}

void CVerticalListContainer::RevealFocused() {
  CViewElement* focused = gFocusedView;
  if (focused == nullptr || focused == content_ || !focused->IsWithin(content_)) return;
  const CViewElement* client = GetClientView();
  if (Bottom(focused) > Bottom(client))
    ScrollChildIntoViewNow(content_, focused, GetClientView(), StepMargin(), SCROLL_EDGE_TRAILING);
  else if (Top(focused) < Top(client))
    ScrollChildIntoViewNow(content_, focused, GetClientView(), StepMargin(), SCROLL_EDGE_LEADING);
}

void CVerticalListContainer::RecordFocusPath() {
  CViewElement* own = GetView();
  own->SetDefaultChild(gFocusedView);
  gFocusedView = own;
  own->NotifyAncestors(NOTIFY_FOCUS_GAINED);
  own->SelectDefaultChild();
}

void CVerticalListContainer::ApplyChildOrderOfParent() {
  CViewElement* own = GetView();
  CViewElement* parent = own->GetParent();
  if (parent != nullptr && parent->GetLayout() != nullptr) {
    parent->GetLayout()->ApplyChildOrder(parent);
    own->NotifyAncestors(NOTIFY_REORDER);
  }
  own->Invalidate();
}

void CVerticalListContainer::OnNotify(UINT32 code) {
  Ref<CUiObject> hold(this);
  // Moves judge where the rows are going to be, not where a reveal has got them so far.
  if (code != NOTIFY_FOCUS_GAINED && code != NOTIFY_FOCUS_LOST) FinishScrollIntoView();
  switch (code) {
    case NOTIFY_REORDER: ApplyChildOrderOfParent(); return;
    case NOTIFY_MOVE_UP: MoveUp(); return;
    case NOTIFY_MOVE_DOWN: MoveDown(); return;
    case NOTIFY_REVEAL_FOCUSED: RevealFocused(); return;
    case NOTIFY_PAGE_UP: PageUp(); return;
    case NOTIFY_PAGE_DOWN: PageDown(); return;
    case NOTIFY_HOME: Home(); return;
    case NOTIFY_END: End(false); return;
    case NOTIFY_FOCUS_GAINED: RecordFocusPath(); return;
    case NOTIFY_FOCUS_LOST: return;  // a list ends the focus-lost path
    default:
      if (GetView() != nullptr) GetView()->NotifyAncestors(code);
      return;
  }
}
