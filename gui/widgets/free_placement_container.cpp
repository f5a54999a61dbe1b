#include "gui/widgets/free_placement_container.h"

#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/free_placement_layout.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/widget_values.h"

namespace {

// 36865 reaches panels from their children and means nothing to them.
constexpr UINT32 kNotifyChildChanged = 36865;

class CFreePlacementHeightListener final : public CEventListenerNode {
 public:
  explicit CFreePlacementHeightListener(CFreePlacementContainer* panel) : panel_(panel) {}

 private:
  void Update() override { panel_->OnHeightChanged(); }
  CFreePlacementContainer* panel_;
};

}  // namespace

CFreePlacementContainer::CFreePlacementContainer(CViewElement* parent) : CControl(parent) {
  highlight_ = new CViewElement(GetClientView());
  highlight_->SetY(GetClientView()->GetY() + kHighlightInset);
  childArea_ = new CViewElement(GetClientView());
  layout_ = CFreePlacementLayout::Create();
  childArea_->SetLayout(layout_);
  layout_->Release();
  GetClientView()->SetClipChildren(false);
}

void CFreePlacementContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    if (attribute->Id == ATTR_FOCUS_MOVE_MODE) focusMoveMode_ = attribute->ValueAs<INT32>();
  }
  layout_->SetParam1(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_1], gUiScaleX));
  layout_->SetParam2(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_2], gUiScaleY));
  layout_->SetParam3(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_3], gUiScaleX));
  layout_->SetParam4(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_4], gUiScaleY));
  layout_->SetDirection(focusMoveMode_);
  childArea_->RequestLayout();
  if (GetView()->GetAutoHeight()) {
    childArea_->SetAutoHeight(true);
    auto* listener = new CFreePlacementHeightListener(this);
    childArea_->AddListener(listener, VIEW_EVENT_LAYOUT_REQUESTED);
    listener->Release();
    OnHeightChanged();
  } else {
    GetClientView()->SetHeight(GetView()->GetHeight());
    childArea_->SetHeight(GetView()->GetHeight());
  }
}

void CFreePlacementContainer::SetState(INT32 state) {
  CControl::SetState(state);
  GetView()->SetVisible(state != CONTROL_HIDDEN);
}

// Sizes ------------------------------------------------------------------------------------------

void CFreePlacementContainer::FitHighlight() {
  const INT32 clientHeight = GetClientView()->GetHeight();
  highlight_->SetHeight(clientHeight > 2 * kHighlightInset - 1 ? clientHeight - 2 * kHighlightInset : 0);
}

void CFreePlacementContainer::OnYChanged() {
  if (highlight_ != nullptr) highlight_->SetY(GetClientView()->GetY() + kHighlightInset);
}

void CFreePlacementContainer::OnWidthChanged() {
  if (childArea_ == nullptr) return;
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  childArea_->SetWidth(client->GetWidth());
  highlight_->SetWidth(client->GetWidth());
}

void CFreePlacementContainer::OnHeightChanged() {
  if (childArea_ == nullptr) return;
  CViewElement* client = GetClientView();
  if (!childArea_->GetAutoHeight()) {
    client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
    childArea_->SetHeight(client->GetHeight());
  } else if (layout_->Extent() != lastExtent_) {
    lastExtent_ = layout_->Extent();
    const INT32 height = lastExtent_ == -1 ? 0 : lastExtent_;
    client->SetHeight(height);
    childArea_->SetHeight(height);
  }
  FitHighlight();
}

// Focus and highlight ----------------------------------------------------------------------------

// The search ends after one pass over every child, even when none yields a focusable view.
void CFreePlacementContainer::Search(bool forward) {
  CViewElement* own = GetView();
  CViewElement* current = own->GetDefaultChild();
  CViewElement* start = nullptr;
  if (current != nullptr) start = forward ? current->GetNextSibling() : current->GetPrevSibling();
  CViewElement* found = forward ? own->FindFirstFocusable(start) : own->FindLastFocusable(start);
  if (found == nullptr)
    found = forward ? own->FindFirstFocusable(childArea_->GetFirstChild())
                    : own->FindLastFocusable(childArea_->GetLastChild());
  if (found != nullptr) GetInputManager().SetFocus(found);
}

bool CFreePlacementContainer::HasKeyedImage() const {
  return ImageReference(1).Id != 0 && FindAttribute(GetAttributeList(), ATTR_IMAGE_GUID_1) != nullptr;
}

bool CFreePlacementContainer::ShowImage() {
  CViewElement* own = GetView();
  if (const auto* key = static_cast<const EFI_GUID*>(AttributePayload(ATTR_IMAGE_FOCUSED))) {
    own->SetImageFromCache(key, 0);
  } else if (HasKeyedImage()) {
    own->SetImageFromCache(ImageReference(1).Guid, ImageReference(1).Id);
  } else {
    return false;
  }
  own->SetImageVisible(true);
  return true;
}

void CFreePlacementContainer::HideHighlight() {
  if (AttributePayload(ATTR_IMAGE_FOCUSED) != nullptr || HasKeyedImage())
    GetView()->SetImageVisible(false);
  else
    highlight_->SetBackgroundColor(0);
}

void CFreePlacementContainer::Report(void* parameter) {
  if (GetCallback() == nullptr) return;
  WIDGET_EVENT event{kPanelEventFocus};
  InvokeCallback(&event, parameter);
}

void CFreePlacementContainer::OnNotify(UINT32 code) {
  Ref<CUiObject> hold(this);
  CViewElement* own = GetView();
  switch (code) {
    case NOTIFY_REORDER:
      if (CViewElement* parent = own->GetParent(); parent != nullptr && parent->GetLayout() != nullptr) {
        parent->GetLayout()->ApplyChildOrder(parent);
        own->NotifyAncestors(NOTIFY_REORDER);
      }
      return;
    case kNotifyChildChanged: return;
    case NOTIFY_MOVE_LEFT:
    case NOTIFY_MOVE_RIGHT:
      if (focusMoveMode_ == FOCUS_MOVE_PASS_ON) return own->NotifyAncestors(code);
      return Search(code == NOTIFY_MOVE_RIGHT);
    case NOTIFY_MOVE_NEXT:
      if (focusMoveMode_ == FOCUS_MOVE_WRAP_ALL) return Search(true);
      return own->NotifyAncestors(code);
    case NOTIFY_FOCUS_GAINED:
      own->SetDefaultChild(gFocusedView);
      gFocusedView = own;
      own->NotifyAncestors(NOTIFY_FOCUS_GAINED);
      Report(nullptr);
      focused_ = true;
      if (!ShowImage() && WidgetColorE != 0) highlight_->SetBackgroundColor(WidgetColorE);
      return;
    case NOTIFY_FOCUS_LOST: {
      own->NotifyAncestors(NOTIFY_FOCUS_LOST);
      UINT32 lost = kPanelFocusLostParameter;
      Report(&lost);
      focused_ = false;
      HideHighlight();
      highlight_->SetBackgroundColor(0);
      return;
    }
    case NOTIFY_POINTER_ENTER:
      if (ShowImage()) return;
      if (!focused_ && WidgetColorG != 0)
        highlight_->SetBackgroundColor(WidgetColorG);
      else if (WidgetColorE != 0)
        highlight_->SetBackgroundColor(WidgetColorE);
      return;
    case NOTIFY_POINTER_LEAVE:
      if (!focused_) HideHighlight();
      return;
    default: own->NotifyAncestors(code); return;
  }
}
