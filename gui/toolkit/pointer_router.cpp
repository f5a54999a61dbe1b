#include "gui/toolkit/pointer_router.h"

#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/ref.h"
#include "gui/toolkit/view_element.h"

namespace {
CPointerEventRouter* gRouter = nullptr;

// A view event: coordinates relative to the view, and the view that the hit test found.
using VIEW_EVENT = void (CViewElement::*)(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);

// The view stays alive until the event returns, even when the event removes it from the tree.
void Send(CViewElement* view, VIEW_EVENT event, INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  const Ref<CViewElement> keep(view);
  Ref<CViewElement> keepHit(hit);
  (view->*event)(x - view->GetAbsoluteX(), y - view->GetAbsoluteY(), buttons, hit);
}

INT32 Distance(INT32 a, INT32 b) { return a > b ? a - b : b - a; }
}  // namespace

CPointerEventRouter& GetPointerEventRouter() {
  if (gRouter == nullptr) gRouter = new CPointerEventRouter();
  return *gRouter;
}

CPointerEventRouter::CPointerEventRouter() {
  RegisterViewForgetter(ForgetView);
  listenerSlot_ = GetInputManager().AddPointerListener(this);
  focusList_ = new CFocusList();
}

void CPointerEventRouter::ForgetView(CViewElement* view) {
  if (gRouter == nullptr) return;
  if (gRouter->hitTestRoot_ == view) gRouter->hitTestRoot_ = nullptr;
  if (gRouter->captured_ == view) gRouter->captured_ = nullptr;
  if (gRouter->hovered_ == view) gRouter->hovered_ = nullptr;
}

CViewElement* CPointerEventRouter::HitTest(INT32 x, INT32 y) const {
  return hitTestRoot_->HitTest(x, y, HIT_TEST_HITTABLE);
}

CViewElement* CPointerEventRouter::FocusedView() const {
  CViewElement* focused = nullptr;
  focusList_->Navigate(FOCUS_FOCUSED, &focused);
  return focused;
}

bool CPointerEventRouter::IsClick(INT32 x, INT32 y) const {
  return pressX_ != kNoPressPoint && pressY_ != kNoPressPoint && Distance(x, pressX_) <= kClickTolerance &&
         Distance(y, pressY_) <= kClickTolerance;
}

void CPointerEventRouter::OnPointerMove(INT32 x, INT32 y, UINT32 buttons) {
  if (hitTestRoot_ == nullptr) return;
  const Ref<CViewElement> hit(HitTest(x, y));
  if (hovered_ != nullptr && hovered_ != hit.Get()) {
    CViewElement* left = hovered_;
    hovered_ = nullptr;
    Send(left, &CViewElement::OnPointerLeave, x, y, buttons, hit.Get());
  }
  if (captured_ != nullptr) {
    // While a press holds a view, moves are its drags and the hover does not change.
    Send(captured_, &CViewElement::OnPointerDrag, x, y, buttons, hit.Get());
  } else if (hit) {
    hovered_ = hit.Get();
    Send(hit.Get(), &CViewElement::OnPointerEnter, x, y, buttons, hit.Get());
  }
  // Any move between press and release makes the release no click.
  pressX_ = pressY_ = kNoPressPoint;
}

void CPointerEventRouter::OnPrimaryDown(INT32 x, INT32 y, UINT32 buttons) {
  if (hitTestRoot_ == nullptr) return;
  CViewElement* hit = HitTest(x, y);
  if (hit == nullptr) return;
  captured_ = hit;
  pressX_ = x;
  pressY_ = y;
  Send(hit, &CViewElement::OnPointerDown, x, y, buttons, hit);
}

void CPointerEventRouter::OnPrimaryUp(INT32 x, INT32 y, UINT32 buttons) {
  const Ref<CViewElement> hit(hitTestRoot_ != nullptr ? HitTest(x, y) : nullptr);
  const Ref<CViewElement> released(captured_);
  captured_ = nullptr;
  if (released) {
    const Ref<CViewElement> focused(FocusedView());
    const bool elsewhere = focused && focused.Get() != released.Get();
    if (elsewhere) Send(focused.Get(), &CViewElement::OnPointerUpElsewhere, x, y, buttons, hit.Get());
    Send(released.Get(), &CViewElement::OnPointerUp, x, y, buttons, hit.Get());
    if (IsClick(x, y)) {
      if (elsewhere) focusList_->SetFocus(released.Get());
      Send(released.Get(), &CViewElement::OnClick, x, y, buttons, hit.Get());
    }
  }
  pressX_ = pressY_ = kNoPressPoint;
}

void CPointerEventRouter::Capture(INT32 x, INT32 y) {
  if (hitTestRoot_ == nullptr) return;
  if (CViewElement* hit = HitTest(x, y)) captured_ = hit;
}

// Views take no action on the secondary and extra buttons; what counts is that they capture the
// view under the pointer, so that moves reach it as drags until the next primary release.
void CPointerEventRouter::OnSecondaryDown(INT32 x, INT32 y, UINT32) { Capture(x, y); }
void CPointerEventRouter::OnSecondaryUp(INT32 x, INT32 y, UINT32) { Capture(x, y); }
void CPointerEventRouter::OnPointerExtra1(INT32 x, INT32 y, UINT32) { Capture(x, y); }
void CPointerEventRouter::OnPointerExtra2(INT32 x, INT32 y, UINT32) { Capture(x, y); }
void CPointerEventRouter::OnPointerExtra3(INT32 x, INT32 y, UINT32) { Capture(x, y); }

void CPointerEventRouter::OnAuxButton(INT32 x, INT32 y, UINT32 buttons) {
  if (hitTestRoot_ == nullptr) return;
  if (CViewElement* hit = HitTest(x, y)) Send(hit, &CViewElement::OnAuxButton, x, y, buttons, hit);
}
