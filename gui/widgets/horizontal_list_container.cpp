#include "gui/widgets/horizontal_list_container.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/scroll_view.h"
#include "gui/widgets/stack_layout.h"
#include "gui/widgets/vertical_list_container.h"
#include "gui/widgets/widget_values.h"

const UI_CLASS_DESCRIPTOR kHorizontalListContainerClass = {u"CHorizontalListContainer"};

namespace {

INT32 Left(const CViewElement* view) { return view->GetAbsoluteX(); }
INT32 Right(const CViewElement* view) { return view->GetAbsoluteX() + view->GetWidth(); }

}  // namespace

CHorizontalListContainer::CHorizontalListContainer(CViewElement* parent) : CControl(parent) {
  SetClassDescriptor(&kHorizontalListContainerClass);
  scroll_ = new CScrollView(GetClientView(), SCROLL_VIEW_BOTH);
  scroll_->Release();  // the viewport keeps it
  content_ = new CViewElement(scroll_->GetView());
  content_->SetAutoSize(true);
  content_->SetAutoWidth(true);
  layout_ = AttachStackLayout(content_, STACK_HORIZONTAL, 0, 0);
  scroll_->SetContent(content_);
}

void CHorizontalListContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    if (attribute->Id == ATTR_SELECT_ON_FOCUS) selectOnFocus_ = attribute->ValueAs<UINT8>() != 0;
    if (attribute->Id == ATTR_NO_WRAP) noWrap_ = attribute->ValueAs<UINT8>() != 0;
  }
  layout_->SetParam6(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_START_OFFSET], gUiScaleX));
  layout_->SetParam7(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], gUiScaleX));
  content_->RequestLayout();
}

void CHorizontalListContainer::OnWidthChanged() { FitListToWidth(this, scroll_->GetView(), content_); }
void CHorizontalListContainer::OnHeightChanged() { FitListToHeight(this, scroll_->GetView(), content_); }

INT32 CHorizontalListContainer::RevealMargin() const {
  return ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], gUiScaleX);
}

void CHorizontalListContainer::Reveal(CViewElement* item, UINT32 edge) {
  ScrollChildIntoViewAnimated(content_, item, GetClientView(), RevealMargin(), SCROLL_HORIZONTAL, edge);
}

// Before any item held the focus there is nothing to move from: the key is taken and nothing
// changes, as in the vertical list.
bool CHorizontalListContainer::MoveToItem(bool forward) {
  CViewElement* own = GetView();
  CViewElement* current = own->GetDefaultChild();
  if (current == nullptr) return true;
  CViewElement* target =
      forward ? own->FindFirstFocusable(current->GetNextSibling()) : own->FindLastFocusable(current->GetPrevSibling());
  bool wrapped = false;
  if (target == nullptr && noWrap_) {
    if (!forward) own->NotifyAncestors(NOTIFY_MOVE_LEFT);
    return false;
  }
  if (target == nullptr) {
    CViewElement* end = current;
    if (forward) {
      while (end->GetPrevSibling() != nullptr) end = end->GetPrevSibling();
      target = own->FindFirstFocusable(end);
    } else {
      while (end->GetNextSibling() != nullptr) end = end->GetNextSibling();
      target = own->FindLastFocusable(end);
    }
    if (target == nullptr) return false;
    wrapped = true;
  }
  if (target->IsWithin(content_)) {
    const CViewElement* client = GetClientView();
    const bool beforeStart = Left(target) < Left(client);
    const bool pastEnd = Right(target) > Right(client);
    // Walking on reveals at the side it moves to; a wrap jumps to the other side.
    if (forward != wrapped ? pastEnd : beforeStart)
      Reveal(target, forward != wrapped ? SCROLL_EDGE_TRAILING : SCROLL_EDGE_LEADING);
  }
  Ref<CViewElement> hold(target);
  GetInputManager().SetFocus(target);
  if (selectOnFocus_ && target->GetOwner() != nullptr) target->GetOwner()->OnAction(ACTION_SELECT);
  return true;
}

bool CHorizontalListContainer::FocusEnd(bool last) {
  CViewElement* found = nullptr;
  NavigateFocus(last ? FOCUS_LAST_ENABLED : FOCUS_FIRST_ENABLED, &found);
  if (found == nullptr) return false;
  GetInputManager().SetFocus(found);
  const CViewElement* client = GetClientView();
  if (!last) {
    CViewElement* first = content_->GetFirstChild();
    if (first != nullptr && Left(first) < Left(client)) Reveal(first, SCROLL_EDGE_LEADING);
  } else if (found->IsWithin(content_) && Right(found) > Right(client)) {
    Reveal(found, SCROLL_EDGE_TRAILING);
  }
  return true;
}

bool CHorizontalListContainer::OnAction(UINT32 action) {
  Ref<CUiObject> hold(this);
  FinishScrollIntoView();
  switch (action) {
    case ACTION_LEFT:
    case ACTION_UP: return MoveToItem(false);
    case ACTION_RIGHT:
    case ACTION_DOWN: return MoveToItem(true);
    case ACTION_HOME: return FocusEnd(false);
    case ACTION_END: return FocusEnd(true);
    default: return false;
  }
}

void CHorizontalListContainer::OnNotify(UINT32 code) {
  Ref<CUiObject> hold(this);
  if (code == NOTIFY_MOVE_LEFT || code == NOTIFY_MOVE_RIGHT) FinishScrollIntoView();
  CViewElement* own = GetView();
  switch (code) {
    case NOTIFY_MOVE_LEFT: MoveToItem(false); return;
    case NOTIFY_MOVE_RIGHT: MoveToItem(true); return;
    case NOTIFY_FOCUS_GAINED:
      own->SetDefaultChild(gFocusedView);
      gFocusedView = own;
      own->NotifyAncestors(NOTIFY_FOCUS_GAINED);
      own->SelectDefaultChild();
      return;
    default: own->NotifyAncestors(code); return;
  }
}
