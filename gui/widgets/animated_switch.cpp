#include "gui/widgets/animated_switch.h"

#include <algorithm>

#include "gui/toolkit/view_element.h"

namespace {

constexpr UINT8 kOpaque = 255;

}  // namespace

CAnimatedSwitch::CAnimatedSwitch(CViewElement* parent) : CControl(parent) {
  outgoing_ = new CViewElement(GetClientView());
  incoming_ = new CViewElement(GetClientView());  // over the outgoing one
  animation_.SetDuration(kDurationMs);
  animation_.SetEasing(EaseLinear);
}

void CAnimatedSwitch::CSwitchTarget::OnAnimationEnd(UINT32 id) {
  (void)id;
  owner_->Finish();
}

void CAnimatedSwitch::CSwitchTarget::OnAnimationStep(UINT32 id, double progress) {
  (void)id;
  owner_->StepTo(progress);
}

void CAnimatedSwitch::OnWidthChanged() {
  CControl::OnWidthChanged();
  for (CViewElement* view : {incoming_, outgoing_}) view->SetWidth(GetClientView()->GetWidth());
}

void CAnimatedSwitch::OnHeightChanged() {
  CControl::OnHeightChanged();
  for (CViewElement* view : {incoming_, outgoing_}) view->SetHeight(GetClientView()->GetHeight());
}

void CAnimatedSwitch::ShowNormalImage(CViewElement* view) {
  const IMAGE_REFERENCE& normal = ImageReference(0);
  if (normal.Id != 0) view->SetImageFromCache(normal.Guid, normal.Id);
}

// The picture belongs to the two inner views, never to the switch's own.
void CAnimatedSwitch::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  GetView()->SetImageVisible(false);
  incoming_->SetImageVisible(true);
  ShowNormalImage(incoming_);
  ShowNormalImage(outgoing_);
  outgoing_->SetImageVisible(false);
}

void CAnimatedSwitch::SetState(INT32 state) {
  CControl::SetState(state);
  if (state == CONTROL_HIDDEN)
    GetView()->SetVisible(false);
  else
    UpdateVisualState();
}

void CAnimatedSwitch::UpdateVisualState() {
  if (GetState() == CONTROL_DISABLED || GetHover() || ImageReference(0).Id == 0) return;
  incoming_->SetImageVisible(true);
  ShowNormalImage(incoming_);
}

// Id 0 names no picture: the switch keeps showing the one it has.
void CAnimatedSwitch::SetImageId(UINT16 id) {
  if (id == 0) return;
  const EFI_GUID file = *ImageReference(0).Guid;
  SetImage1(sizeof(file), &file, id);
  ShowNormalImage(incoming_);
}

void CAnimatedSwitch::OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)x, (void)y, (void)buttons, (void)hit;
  if (GetState() != CONTROL_NORMAL) return;
  const void* binding = GetBindingData();
  if (binding == nullptr || binding == NoBindingData()) return;
  WIDGET_EVENT event = {kSelectEvent};
  InvokeCallback(&event, nullptr);
}

void CAnimatedSwitch::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL || GetHover()) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateVisualState();
}

void CAnimatedSwitch::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateVisualState();
}

void CAnimatedSwitch::StartSwitchAnimation() {
  if (animation_.IsRunning()) {
    animation_.Stop();
    Finish();
  }
  incoming_->SetImageVisible(true);
  outgoing_->SetImageVisible(true);
  animating_ = true;
  if (Style == SWITCH_SLIDE) {
    homeX_ = incoming_->GetX();
    homeY_ = incoming_->GetY();
    fromX_ = homeX_ + incoming_->GetWidth();
    fromY_ = homeY_;
    toX_ = homeX_;
    toY_ = homeY_;
  } else {
    width_ = incoming_->GetWidth();
  }
  StartAnimation(&animation_);
}

void CAnimatedSwitch::StepTo(double progress) {
  const INT32 faded = std::min(static_cast<INT32>(kOpaque * progress), static_cast<INT32>(kOpaque));
  incoming_->SetAlpha(kOpaque);
  outgoing_->SetAlpha(static_cast<UINT8>(kOpaque - faded));
  if (Style == SWITCH_SLIDE) {
    incoming_->SetX(static_cast<INT32>((toX_ - fromX_) * progress + fromX_));
    incoming_->SetY(static_cast<INT32>((toY_ - fromY_) * progress + fromY_));
  } else {
    outgoing_->SetAlpha(0);
    incoming_->SetWidth(static_cast<INT32>(width_ * progress));
  }
}

void CAnimatedSwitch::Finish() {
  incoming_->SetAlpha(kOpaque);
  outgoing_->SetAlpha(0);
  animating_ = false;
  incoming_->SetImageVisible(true);
  outgoing_->SetImageVisible(false);
  if (Style == SWITCH_SLIDE) {
    incoming_->SetX(homeX_);
    incoming_->SetY(homeY_);
  } else {
    incoming_->SetWidth(width_);
  }
}
