#include "gui/toolkit/ui_element.h"

#include "SkBlurMaskFilter.h"
#include "SkCanvas.h"
#include "SkPaint.h"
#include "SkRRect.h"
#include "gui/toolkit/view_element.h"

namespace {

// The shadow's blur stays inside the frame inset: two pixels short of the view's edge.
constexpr INT32 kShadowBlurShortfall = 2;

void DrawBox(SkCanvas* canvas, const SkRect& box, INT32 radius, const SkPaint& paint) {
  if (radius > 0) {
    const auto r = static_cast<SkScalar>(radius);
    canvas->drawRoundRect(box, r, r, paint);
  } else {
    canvas->drawRect(box, paint);
  }
}

}  // namespace

CUiElement::CUiElement(CViewElement* parent) {
  auto* view = new CViewElement(parent);
  view->SetOwner(this);
  if (parent != nullptr) parent->NotifyLayoutChildAdded(view);
  dragTracker_.SetTarget(view);
  resizeTracker_.SetTarget(view);
  flingAnimator_.SetTarget(view);

  clientView_ = new CViewElement(view);
  clientView_->SetClipChildren(true);
  clientView_->SetX(clientInsetX_);
  clientView_->SetY(clientInsetY_);
  view->SetDrawsContent(true);
}

CUiElement::~CUiElement() = default;

void CUiElement::SetClientInsets(INT32 x, INT32 y) {
  clientInsetX_ = x;
  clientInsetY_ = y;
  clientView_->SetX(x);
  clientView_->SetY(y);
  OnWidthChanged();
  OnHeightChanged();
}

void CUiElement::Paint(SkCanvas* canvas) {
  CViewElement* view = GetView();
  if (canvas == nullptr || view == nullptr) return;
  const auto inset = static_cast<SkScalar>(FrameInset);
  const SkRect box = SkRect::MakeLTRB(inset, inset, static_cast<SkScalar>(view->GetWidth()) - inset,
                                      static_cast<SkScalar>(view->GetHeight()) - inset);
  SkPaint paint;
  paint.setAntiAlias(true);
  if (view->GetAutoSizePadding()) {
    SkPaint shadow(paint);
    shadow.setColor(ShadowColor);
    const auto sigma = SkBlurMaskFilter::ConvertRadiusToSigma(static_cast<SkScalar>(FrameInset - kShadowBlurShortfall));
    shadow.setMaskFilter(SkBlurMaskFilter::Make(kOuter_SkBlurStyle, sigma));
    DrawBox(canvas, box, CornerRadius, shadow);
  }
  if (view->GetAuxFlag2()) {
    SkPaint frame(paint);
    frame.setColor(FrameColor);
    frame.setStyle(SkPaint::kStroke_Style);
    frame.setStrokeWidth(1);
    DrawBox(canvas, box, CornerRadius, frame);
  }
  if (view->GetAuxFlag3()) {
    SkPaint fill(paint);
    fill.setColor(FillColor);
    DrawBox(canvas, box, CornerRadius, fill);
  }
}

void CUiElement::OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (DragEnabled) {
    GetView()->BringToFront();
    dragTracker_.BeginTracking();
  } else if (ResizeEnabled) {
    resizeTracker_.BeginTracking();
  } else if (FlingEnabled) {
    flingAnimator_.BeginTracking();
  } else {
    CUiObject::OnPointerDown(x, y, buttons, hit);
  }
}

void CUiElement::OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (DragEnabled) {
    dragTracker_.EndTracking();
    CUiObject::OnPointerUp(x, y, buttons, hit);
  } else if (ResizeEnabled) {
    resizeTracker_.EndTracking();
  } else if (FlingEnabled) {
    flingAnimator_.EndTracking();
  } else {
    CUiObject::OnPointerUp(x, y, buttons, hit);
  }
}

void CUiElement::OnWidthChanged() {
  CViewElement* view = GetView();
  if (view != nullptr) clientView_->SetWidth(view->GetWidth() - 2 * clientInsetX_);
}

void CUiElement::OnHeightChanged() {
  CViewElement* view = GetView();
  if (view != nullptr) clientView_->SetHeight(view->GetHeight() - 2 * clientInsetY_);
}
