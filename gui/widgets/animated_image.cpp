#include "gui/widgets/animated_image.h"

#include "SkBitmap.h"
#include "SkCanvas.h"
#include "SkRect.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/view_element.h"

namespace {

constexpr UINT32 kFastPeriodMs = 33;
constexpr UINT32 kSlowPeriodMs = 500;
constexpr UINT32 kMediumPeriodMs = 62;
constexpr INT32 kSixFrames = 6;
constexpr INT32 kTenFrames = 10;
constexpr UINT16 kFullTurn = 360;

// Integer halves: the centre lies on a whole pixel.
INT32 HalfOf(INT32 length) { return length / 2; }

}  // namespace

CAnimatedImage::CAnimatedImage(CViewElement* parent) : CControl(parent) {
  animation_.SetDuration(kInitialPeriodMs);
  animation_.SetRepeat(true);
  animation_.SetEasing(EaseLinear);
}

void CAnimatedImage::CImageTarget::OnAnimationEnd(UINT32 id) {
  (void)id;
  owner_->OnPeriod();
}

void CAnimatedImage::SetState(INT32 state) {
  CControl::SetState(state);
  GetView()->SetVisible(state != CONTROL_HIDDEN);
}

// A new period takes effect at the end of the running one.
void CAnimatedImage::SetAnimationPeriod(UINT8 kind) {
  switch (kind) {
    case PERIOD_SIX_FRAMES:
      tenFrames_ = false;
      animation_.SetDuration(kFastPeriodMs);
      return;
    case PERIOD_TEN_FRAMES:
      tenFrames_ = true;
      animation_.SetDuration(kFastPeriodMs);
      return;
    case PERIOD_FAST_2:
    case PERIOD_FAST_3: animation_.SetDuration(kFastPeriodMs); return;
    case PERIOD_SLOW: animation_.SetDuration(kSlowPeriodMs); return;
    case PERIOD_MEDIUM: animation_.SetDuration(kMediumPeriodMs); return;
    default: return;
  }
}

// Stopping turns a spinning picture back upright; the frame stays where it was.
void CAnimatedImage::SetAnimating(bool on) {
  periods_ = 0;
  if (on) {
    StartAnimation(&animation_);
    running_ = true;
  } else {
    angle_ = 0;
    running_ = false;
    animation_.Stop();
  }
  GetView()->Invalidate();
}

void CAnimatedImage::OnPeriod() {
  ++periods_;
  // The callback may stop or restart the animation; the step below still completes.
  Ref<CUiObject> hold(this);
  if (PeriodCallback != nullptr) PeriodCallback(periods_);
  frame_ = (frame_ + 1) % (tenFrames_ ? kTenFrames : kSixFrames);
  angle_ = static_cast<UINT16>((angle_ + kSpinStep) % kFullTurn);
  if (GetView() != nullptr) GetView()->Invalidate();
}

UINT16 CAnimatedImage::CurrentImageId() const {
  if (FixedImageId != 0) return FixedImageId;
  if (IdleImageId != 0) return IdleImageId;
  return static_cast<UINT16>((tenFrames_ ? kTenFrameFirst : kSixFrameFirst) - frame_);
}

void CAnimatedImage::Paint(SkCanvas* canvas) {
  CUiElement::Paint(canvas);
  if (canvas == nullptr) return;
  const SkBitmap* image = GetImageCache()->GetByResource(ImageReference(0).Guid, CurrentImageId());
  if (image == nullptr || image->width() == 0) return;
  const CViewElement* view = GetView();
  canvas->save();
  if (FixedImageId != 0 && Rotate) {
    // The whole-pixel centre of the view.
    const auto cx = static_cast<float>(HalfOf(view->GetWidth()));
    const auto cy = static_cast<float>(HalfOf(view->GetHeight()));
    canvas->translate(cx, cy);
    canvas->rotate(angle_);
    canvas->translate(-cx, -cy);
  }
  const SkRect source = SkRect::MakeIWH(image->width(), image->height());
  const SkRect destination = SkRect::MakeIWH(view->GetWidth(), view->GetHeight());
  canvas->drawBitmapRect(*image, source, destination, nullptr);
  canvas->restore();
}
