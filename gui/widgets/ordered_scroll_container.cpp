#include "gui/widgets/ordered_scroll_container.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/ordered_scroll_layout.h"
#include "gui/widgets/scroll_view.h"
#include "gui/widgets/widget_values.h"
#include "runtime/bytes.h"

const UI_CLASS_DESCRIPTOR kOrderedScrollContainerClass = {u"COrderedScrollContainer"};

namespace {

constexpr UINT32 kReorderEvent = 9;
constexpr INT32 kHorizontalContainer = 1;  // attribute 340; anything else stacks the entries

}  // namespace

COrderedScrollContainer::COrderedScrollContainer(CViewElement* parent) : CControl(parent) {
  SetClassDescriptor(&kOrderedScrollContainerClass);
  scroll_ = new CScrollView(GetClientView(), SCROLL_VIEW_BOTH);
  scroll_->Release();  // the viewport keeps it
  content_ = new CViewElement(scroll_->GetView());
  content_->SetAutoSize(false);
  layout_ = COrderedScrollLayout::Create();
  content_->SetLayout(layout_);
  layout_->Release();  // the content view keeps it
  scroll_->SetContent(content_);
}

bool COrderedScrollContainer::IsVertical() const {
  return WidgetValues[WIDGET_VALUE_ORIENTATION] != kHorizontalContainer;
}

INT32 COrderedScrollContainer::StepMargin() const {
  return ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], IsVertical() ? gUiScaleY : gUiScaleX);
}

void COrderedScrollContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  const bool vertical = IsVertical();
  const float scale = vertical ? gUiScaleY : gUiScaleX;
  layout_->SetParam5(vertical ? ORDERED_VERTICAL : ORDERED_HORIZONTAL);
  layout_->SetParam6(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_START_OFFSET], scale));
  layout_->SetParam7(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], scale));
  appliedExtent_ = -1;
  content_->RequestLayout();
  OnWidthChanged();
  OnHeightChanged();
}

// Along the scrolling axis the content is as long as its entries (the layout sizes it); across
// it, it is the client's size plus the extra length of attribute 341.
void COrderedScrollContainer::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  scroll_->GetView()->SetWidth(client->GetWidth());
  if (IsVertical()) content_->SetWidth(client->GetWidth() + WidgetValues[WIDGET_VALUE_EXTRA_LENGTH]);
  scroll_->UpdateScrollRange();
}

void COrderedScrollContainer::OnHeightChanged() {
  CViewElement* client = GetClientView();
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  scroll_->GetView()->SetHeight(client->GetHeight());
  if (!IsVertical()) content_->SetHeight(client->GetHeight() + WidgetValues[WIDGET_VALUE_EXTRA_LENGTH]);
  scroll_->UpdateScrollRange();
}

// A record of keys from the page names the entries, in child order; the record comes from a
// page builder, so its count is believed only as far as its bytes go.
void COrderedScrollContainer::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  if (value == nullptr || length == 0) return;
  ByteReader in(Bytes(static_cast<const UINT8*>(value), length));
  const UINT8 count = in.Read<UINT8>();
  in.Skip(sizeof(UINT8));
  CViewElement* child = content_->GetFirstChild();
  for (UINT8 i = 0; i < count && child != nullptr; ++i, child = child->GetNextSibling()) {
    const UINT16 key = in.Read<UINT16>();
    if (!in.Ok()) break;
    child->SetId(key);
  }
}

void COrderedScrollContainer::ScrollToOrigin() {
  content_->RequestLayout();
  if (content_->GetX() != 0) content_->SetX(0);
  if (content_->GetY() != 0) content_->SetY(0);
}

// The drop ------------------------------------------------------------------------------------

void COrderedScrollContainer::OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)x, (void)y, (void)buttons, (void)hit;
  if (content_->GetFirstChild() == nullptr) return;
  Ref<CUiObject> hold(this);
  const std::vector<CViewElement*> order = layout_->Drop();
  // The links follow the order on screen, so the next layout keeps it.
  for (CViewElement* child : order) content_->MoveChildToEnd(child);
  PublishOrder(order);
}

void COrderedScrollContainer::PublishOrder(const std::vector<CViewElement*>& order) {
  keys_.clear();
  std::vector<CViewElement*> focusable;
  for (CViewElement* child : order) {
    keys_.push_back(static_cast<UINT16>(child->GetId()));
    if (child->GetFocusable()) focusable.push_back(child);
  }
  if (!focusable.empty()) ReorderFocusRun(focusable);
  if (GetBindingData() == NoBindingData()) return;
  WIDGET_EVENT event = {kReorderEvent};
  InvokeCallback(&event, keys_.data());
}

// Keys ----------------------------------------------------------------------------------------

CViewElement* COrderedScrollContainer::EntryOf(CViewElement* view) const {
  while (view != nullptr && view->GetParent() != content_) view = view->GetParent();
  return view;
}

bool COrderedScrollContainer::InSightFromStart(const CViewElement* view) const {
  const CViewElement* client = GetClientView();
  return IsVertical() ? view->GetAbsoluteY() >= client->GetAbsoluteY() : view->GetAbsoluteX() >= client->GetAbsoluteX();
}

bool COrderedScrollContainer::InSightFromEnd(const CViewElement* view) const {
  const CViewElement* client = GetClientView();
  if (IsVertical()) return client->GetAbsoluteY() + client->GetHeight() >= view->GetAbsoluteY() + view->GetHeight();
  return client->GetAbsoluteX() + client->GetWidth() >= view->GetAbsoluteX() + view->GetWidth();
}

void COrderedScrollContainer::Reveal(CViewElement* view, UINT32 edge) {
  ScrollChildIntoViewAnimated(content_, view, GetClientView(), StepMargin(),
                              IsVertical() ? SCROLL_VERTICAL : SCROLL_HORIZONTAL, edge);
}

bool COrderedScrollContainer::MoveBack() {
  CViewElement* entry = EntryOf(GetView()->GetDefaultChild());
  CViewElement* target = entry != nullptr ? GetView()->FindLastFocusable(entry->GetPrevSibling()) : nullptr;
  if (target == nullptr) {
    GetView()->NotifyAncestors(IsVertical() ? NOTIFY_MOVE_UP : NOTIFY_MOVE_LEFT);
    return true;
  }
  if (!target->IsWithin(content_)) return true;
  if (!InSightFromStart(target)) Reveal(target, SCROLL_EDGE_LEADING);
  GetInputManager().SetFocus(target);
  return true;
}

bool COrderedScrollContainer::MoveForward() {
  CViewElement* entry = EntryOf(GetView()->GetDefaultChild());
  CViewElement* target = entry != nullptr ? GetView()->FindFirstFocusable(entry->GetNextSibling()) : nullptr;
  if (target == nullptr) {
    GetView()->NotifyAncestors(IsVertical() ? NOTIFY_MOVE_DOWN : NOTIFY_MOVE_RIGHT);
    return true;
  }
  if (!target->IsWithin(content_)) return true;
  if (!InSightFromEnd(target)) Reveal(target, SCROLL_EDGE_TRAILING);
  GetInputManager().SetFocus(target);
  return true;
}

void COrderedScrollContainer::MoveToEnd(bool last) {
  CViewElement* found = last ? GetView()->FindLastFocusable(content_->GetLastChild())
                             : GetView()->FindFirstFocusable(content_->GetFirstChild());
  if (found == nullptr) return;
  if (last && !InSightFromEnd(found)) Reveal(found, SCROLL_EDGE_TRAILING);
  if (!last && !InSightFromStart(found)) Reveal(found, SCROLL_EDGE_LEADING);
  GetInputManager().SetFocus(found);
}

bool COrderedScrollContainer::OnAction(UINT32 action) {
  Ref<CUiObject> hold(this);
  switch (action) {
    case ACTION_LEFT:
    case ACTION_UP: return MoveBack();
    case ACTION_RIGHT:
    case ACTION_DOWN: return MoveForward();
    case ACTION_HOME: MoveToEnd(false); return true;
    case ACTION_END: MoveToEnd(true); return true;
    default: return false;
  }
}

void COrderedScrollContainer::RecordFocusPath() {
  CViewElement* own = GetView();
  own->SetDefaultChild(gFocusedView);
  gFocusedView = own;
  own->NotifyAncestors(NOTIFY_FOCUS_GAINED);
  own->SelectDefaultChild();
}

// The navigation notifications of the container's own axis become its actions; what it does
// not take goes on up the tree.
UINT32 COrderedScrollContainer::ActionOf(UINT32 code) const {
  if (!IsVertical()) {
    if (code == NOTIFY_MOVE_LEFT) return ACTION_LEFT;
    if (code == NOTIFY_MOVE_RIGHT) return ACTION_RIGHT;
    return ACTION_NONE;
  }
  switch (code) {
    case NOTIFY_MOVE_UP: return ACTION_UP;
    case NOTIFY_MOVE_DOWN: return ACTION_DOWN;
    case NOTIFY_PAGE_UP: return ACTION_PAGE_UP;
    case NOTIFY_PAGE_DOWN: return ACTION_PAGE_DOWN;
    case NOTIFY_HOME: return ACTION_HOME;
    case NOTIFY_END: return ACTION_END;
    default: return ACTION_NONE;
  }
}

void COrderedScrollContainer::OnNotify(UINT32 code) {
  Ref<CUiObject> hold(this);
  if (code == NOTIFY_FOCUS_GAINED) return RecordFocusPath();
  if (code == NOTIFY_FOCUS_LOST) return;
  const UINT32 action = ActionOf(code);
  if (action != ACTION_NONE && OnAction(action)) return;
  if (GetView() != nullptr) GetView()->NotifyAncestors(code);
}
