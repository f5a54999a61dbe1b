#include "gui/widgets/animated_stack_container.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/stack_layout.h"
#include "gui/widgets/vertical_list_container.h"
#include "gui/widgets/widget_values.h"

namespace {

// Attribute 340 as the panel reads it; other values leave the stack as it is.
constexpr INT32 kOrientationVertical = 0;
constexpr INT32 kOrientationHorizontal = 1;

INT32 Lerp(INT32 from, INT32 to, double progress) {
  return static_cast<INT32>(static_cast<double>(to - from) * progress + static_cast<double>(from));
}

}  // namespace

CAnimatedStackContainer::CAnimatedStackContainer(CViewElement* parent) : CControl(parent) {
  childArea_ = new CViewElement(GetClientView());
  layout_ = AttachStackLayout(childArea_, STACK_HORIZONTAL, 0, 0);
  slide_.SetDuration(kSlideMs);
  slide_.SetEasing(EaseCubic);
  slide_.SetTarget(&slideTarget_);
  CViewElement* own = GetView();
  own->SetAuxFlag1(true);
  own->SetHitTestable(true);
  own->SetVisible(true);
  childArea_->SetVisible(false);
}

void CAnimatedStackContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  const INT32 orientation = WidgetValues[WIDGET_VALUE_ORIENTATION];
  if (orientation == kOrientationVertical || orientation == kOrientationHorizontal) {
    const float scale = orientation == kOrientationVertical ? gUiScaleY : gUiScaleX;
    layout_->SetParam5(orientation == kOrientationVertical ? STACK_VERTICAL : STACK_HORIZONTAL);
    layout_->SetParam6(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_START_OFFSET], scale));
    layout_->SetParam7(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_SPACING], scale));
  }
  // A background image: by key when one is given, else by id from the image source.
  if (const auto* key = static_cast<const EFI_GUID*>(AttributePayload(ATTR_IMAGE_NORMAL))) {
    childArea_->SetImageFromCache(key, 0);
    childArea_->SetImageVisible(true);
  } else if (ImageReference(0).Id != 0) {
    childArea_->SetImageFromCache(ImageReference(0).Guid, ImageReference(0).Id);
    childArea_->SetImageVisible(true);
  }
  childArea_->RequestLayout();
}

void CAnimatedStackContainer::OnWidthChanged() { FitChildAreaToWidth(this, childArea_); }
void CAnimatedStackContainer::OnHeightChanged() { FitChildAreaToHeight(this, childArea_); }

void CAnimatedStackContainer::RegisterChildren(bool enabled) {
  for (CViewElement* child = childArea_->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    GetInputManager().RegisterFocusable(child, enabled);
}

void CAnimatedStackContainer::Slide(UI_POINT from, UI_POINT to, bool opening) {
  start_ = from;
  end_ = to;
  opening_ = opening;
  animating_ = true;
  StartAnimation(&slide_);
}

// The panel enters from one width to the right of its home; the control's own hover handling
// does not run.
void CAnimatedStackContainer::OnPointerEnter(INT32 x, INT32 y, UINT32, CViewElement*) {
  const INT32 width = GetView()->GetWidth();
  if (animating_ || open_ || x < width - kOpenCorner || y > kOpenCorner) return;
  if (homeUnread_) {
    home_ = {GetView()->GetX(), GetView()->GetY()};
    homeUnread_ = false;
  }
  Slide({home_.X + width, home_.Y}, home_, true);
  open_ = true;
  RegisterChildren(true);
}

// Only leaving towards the left closes it: past the home's left edge on the screen. The panel's
// children pass their leave on unchanged, so x is taken from the panel's edge.
void CAnimatedStackContainer::OnPointerLeave(INT32 x, INT32, UINT32, CViewElement*) {
  const INT32 screenX = x + GetView()->GetAbsoluteX();
  if (animating_ || !open_ || screenX >= home_.X) return;
  Slide(home_, {home_.X + GetView()->GetWidth(), home_.Y}, false);
  open_ = false;
  RegisterChildren(false);
}

void CAnimatedStackContainer::OnSlideStep(double progress) {
  CViewElement* own = GetView();
  if (own == nullptr) return;
  own->SetX(Lerp(start_.X, end_.X, progress));
  own->SetY(Lerp(start_.Y, end_.Y, progress));
  own->SetVisible(true);
  childArea_->SetVisible(true);
}

void CAnimatedStackContainer::OnSlideEnd() {
  CViewElement* own = GetView();
  slide_.Stop();
  animating_ = false;
  if (own == nullptr) return;
  own->SetX(home_.X);
  own->SetY(home_.Y);
  if (opening_) return;
  own->SetVisible(false);
  childArea_->SetVisible(false);
  // A child that held the focus is disabled now: the focus goes to the first enabled view.
  CViewElement* focused = nullptr;
  NavigateFocus(FOCUS_FOCUSED, &focused);
  if (focused == nullptr || focused->IsWithin(childArea_)) GetInputManager().FocusFirst();
}

bool CAnimatedStackContainer::FocusFound(CViewElement* found) {
  if (found == nullptr) return false;
  GetInputManager().SetFocus(found);
  return true;
}

// No wrapping; before any child held the focus there is nothing to move from.
bool CAnimatedStackContainer::OnAction(UINT32 action) {
  CViewElement* own = GetView();
  CViewElement* current = own->GetDefaultChild();
  if (current == nullptr || (action != ACTION_UP && action != ACTION_DOWN)) return false;
  return FocusFound(action == ACTION_UP ? own->FindLastFocusable(current->GetPrevSibling())
                                        : own->FindFirstFocusable(current->GetNextSibling()));
}

void CAnimatedStackContainer::OnNotify(UINT32 code) {
  Ref<CUiObject> hold(this);
  CViewElement* own = GetView();
  switch (code) {
    case NOTIFY_MOVE_UP: OnAction(ACTION_UP); return;
    case NOTIFY_MOVE_DOWN: OnAction(ACTION_DOWN); return;
    case NOTIFY_FOCUS_GAINED:
      own->SetDefaultChild(gFocusedView);
      gFocusedView = own;
      own->NotifyAncestors(NOTIFY_FOCUS_GAINED);
      return;
    default: own->NotifyAncestors(code); return;
  }
}
