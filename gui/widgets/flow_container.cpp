#include "gui/widgets/flow_container.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/flow_layout.h"
#include "gui/widgets/widget_values.h"

namespace {}  // namespace

void FitChildAreaToWidth(CUiElement* element, CViewElement* childArea) {
  CViewElement* client = element->GetClientView();
  client->SetWidth(element->GetView()->GetWidth() - 2 * element->GetClientInsetX());
  childArea->SetWidth(client->GetWidth());
}

void FitChildAreaToHeight(CUiElement* element, CViewElement* childArea) {
  CViewElement* client = element->GetClientView();
  client->SetHeight(element->GetView()->GetHeight() - 2 * element->GetClientInsetY());
  childArea->SetHeight(client->GetHeight());
}

CFlowContainer::CFlowContainer(CViewElement* parent) : CControl(parent) {
  childArea_ = new CViewElement(GetClientView());
  layout_ = CFlowLayout::Create();
  childArea_->SetLayout(layout_);
  layout_->Release();
}

void CFlowContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  layout_->SetParam1(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_1], gUiScaleX));
  layout_->SetParam2(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_2], gUiScaleY));
  layout_->SetParam3(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_3], gUiScaleX));
  layout_->SetParam4(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_4], gUiScaleY));
  childArea_->RequestLayout();
}

void CFlowContainer::OnWidthChanged() { FitChildAreaToWidth(this, childArea_); }
void CFlowContainer::OnHeightChanged() { FitChildAreaToHeight(this, childArea_); }

// The dragged child snaps into its slot and the focus order follows the row from left to right.
// The child list keeps its order, so the next layout places the children as they were added.
void CFlowContainer::OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)x, (void)y, (void)buttons, (void)hit;
  std::vector<CViewElement*> order = layout_->Drop();
  // Only focusable children are in the focus order, and a run names nothing else.
  std::erase_if(order, [](const CViewElement* child) { return !child->GetFocusable(); });
  if (!order.empty()) ReorderFocusRun(order);
}

bool CFlowContainer::FocusFound(UINT32 kind) {
  CViewElement* found = nullptr;
  NavigateFocus(kind, &found);
  if (found == nullptr) return false;
  GetInputManager().SetFocus(found);
  return true;
}

bool CFlowContainer::OnAction(UINT32 action) {
  switch (action) {
    case ACTION_LEFT:
    case ACTION_UP: return FocusFound(FOCUS_PREVIOUS_ENABLED);
    case ACTION_RIGHT:
    case ACTION_DOWN: return FocusFound(FOCUS_NEXT_ENABLED);
    case ACTION_HOME: GetInputManager().FocusFirst(); return true;
    case ACTION_END: return FocusFound(FOCUS_LAST_ENABLED);
    default: return false;
  }
}
