#include "gui/toolkit/trackers.h"

#include <cmath>

#include "gui/toolkit/time_base.h"
#include "gui/toolkit/view_element.h"
#include "runtime/hardware.h"

namespace {
// The pointer travel, in pixels, that moves a proportionally dragged view by its own height.
constexpr INT32 kProportionalDragSpan = 456;
constexpr double kMsPerSecond = 1000;

bool MovesX(INT32 axis) { return axis == TRACK_HORIZONTAL || axis == TRACK_BOTH; }
bool MovesY(INT32 axis) { return axis == TRACK_VERTICAL || axis == TRACK_BOTH; }

INT32 Clamp(INT32 value, INT32 minimum, INT32 maximum, bool bounded) {
  if ((bounded || minimum != kNoTrackLimit) && value < minimum) value = minimum;
  if ((bounded || maximum != kNoTrackLimit) && value > maximum) value = maximum;
  return value;
}

INT32 ParentAbsoluteX(const CViewElement* view) {
  return view->GetParent() != nullptr ? view->GetParent()->GetAbsoluteX() : 0;
}
INT32 ParentAbsoluteY(const CViewElement* view) {
  return view->GetParent() != nullptr ? view->GetParent()->GetAbsoluteY() : 0;
}

INT32 Distance(INT32 a, INT32 b) { return a > b ? a - b : b - a; }
}  // namespace

INT32 TRACK_LIMITS::ClampX(INT32 x) const { return Clamp(x, MinimumX, MaximumX, Bounded); }
INT32 TRACK_LIMITS::ClampY(INT32 y) const { return Clamp(y, MinimumY, MaximumY, Bounded); }

// --- Drag --------------------------------------------------------------------------------------

CDragTracker::~CDragTracker() { GetInputManager().RemovePointerListener(this); }

void CDragTracker::BeginTracking() {
  if (target_ == nullptr) return;
  CInputManager& input = GetInputManager();
  pressX_ = input.PointerX();
  pressY_ = input.PointerY();
  offsetX_ = target_->GetAbsoluteX() - pressX_;
  offsetY_ = target_->GetAbsoluteY() - pressY_;
  listenerSlot_ = input.AddPointerListener(this);
  active_ = true;
  sampleCount_ = 0;
  ringIndex_ = 0;
  last_ = SAMPLE{pressX_, pressY_, TimeStampCounter()};
}

INT32 CDragTracker::TrackedY(INT32 y) const {
  if (!proportionalVertical_) return y + offsetY_;
  return pressY_ + (target_->GetHeight() * (pressY_ - y)) / kProportionalDragSpan + offsetY_;
}

void CDragTracker::RecordSample(INT32 x, INT32 y) {
  previous_ = last_;
  last_ = SAMPLE{x, y, TimeStampCounter()};
  double dtMs =
      static_cast<double>(last_.Counter - previous_.Counter) * kMsPerSecond / static_cast<double>(TscTicksPerSecond());
  if (dtMs == 0) dtMs = 1;
  samplesX_[ringIndex_] = (x - previous_.X) * kMsPerSecond / dtMs;
  samplesY_[ringIndex_] = (y - previous_.Y) * kMsPerSecond / dtMs;
  ++sampleCount_;
  ringIndex_ = (ringIndex_ + 1) % kVelocitySamples;
}

void CDragTracker::OnPointerMove(INT32 x, INT32 y, UINT32) {
  if (active_ && target_ != nullptr) {
    const INT32 newX = limits_.ClampX(x + offsetX_ - ParentAbsoluteX(target_));
    const INT32 newY = limits_.ClampY(TrackedY(y) - ParentAbsoluteY(target_));
    if (MovesX(axis_)) target_->SetX(newX);
    if (MovesY(axis_)) target_->SetY(newY);
  }
  RecordSample(x, y);
}

void CDragTracker::EndTracking() {
  if (listenerSlot_ >= 0) GetInputManager().RemovePointerListener(this);
  listenerSlot_ = -1;
  active_ = false;
  velocityX_ = velocityY_ = 0;
  const bool travelled =
      Distance(last_.X, pressX_) > kFlingMinimumTravel || Distance(last_.Y, pressY_) > kFlingMinimumTravel;
  if (sampleCount_ < kVelocitySamples || !travelled) return;
  for (UINT32 i = 0; i < kVelocitySamples; ++i) {
    velocityX_ += samplesX_[i];
    velocityY_ += samplesY_[i];
  }
  velocityX_ /= kVelocitySamples;
  velocityY_ /= kVelocitySamples;
}

// --- Resize ------------------------------------------------------------------------------------

CResizeTracker::~CResizeTracker() { GetInputManager().RemovePointerListener(this); }

void CResizeTracker::BeginTracking() {
  if (target_ == nullptr) return;
  CInputManager& input = GetInputManager();
  pressX_ = input.PointerX();
  pressY_ = input.PointerY();
  startWidth_ = target_->GetWidth();
  startHeight_ = target_->GetHeight();
  listenerSlot_ = input.AddPointerListener(this);
  active_ = true;
}

void CResizeTracker::OnPointerMove(INT32 x, INT32 y, UINT32) {
  if (!active_ || target_ == nullptr) return;
  const INT32 width = limits_.ClampX(startWidth_ + x - pressX_);
  const INT32 height = limits_.ClampY(startHeight_ + y - pressY_);
  if (MovesX(axis_)) target_->SetWidth(width);
  if (MovesY(axis_)) target_->SetHeight(height);
}

void CResizeTracker::EndTracking() {
  if (listenerSlot_ >= 0) GetInputManager().RemovePointerListener(this);
  listenerSlot_ = -1;
  active_ = false;
}

// --- Fling -------------------------------------------------------------------------------------

CFlingAnimator::CFlingAnimator(INT32 axis) : axis_(axis) { drag_.SetAxis(axis); }

void CFlingAnimator::SetTarget(CViewElement* view) {
  target_ = view;
  drag_.SetTarget(view);
}

void CFlingAnimator::SetLimits(const TRACK_LIMITS& limits) {
  limits_ = limits;
  drag_.SetLimits(limits);
}

void CFlingAnimator::BeginTracking() {
  glide_.Stop();
  drag_.BeginTracking();
}

INT32 CFlingAnimator::Snapped(INT32 stop, INT32 step, INT32 velocity) {
  if (step == 0) return stop;
  const INT32 signedStep = velocity < 0 ? -std::abs(step) : std::abs(step);
  return signedStep * ((stop + signedStep / 2) / signedStep);
}

void CFlingAnimator::EndTracking() {
  drag_.EndTracking();
  if (target_ == nullptr) return;
  const INT32 gx = static_cast<INT32>(drag_.VelocityX());
  const INT32 gy = static_cast<INT32>(drag_.VelocityY());
  const bool still = (axis_ == TRACK_HORIZONTAL && gx == 0) || (axis_ == TRACK_VERTICAL && gy == 0) ||
                     (axis_ == TRACK_BOTH && gx == 0 && gy == 0);
  if (still) return;
  // Slowing evenly from g to 0 takes |g| / a seconds and covers g^2 / 2a pixels.
  const double a = deceleration_;
  const double tx = std::abs(gx) / a;
  const double ty = std::abs(gy) / a;
  const double t = std::max(std::max(tx, ty), kMinimumGlideSeconds);
  startX_ = target_->GetX();
  startY_ = target_->GetY();
  const auto travel = [a](INT32 g, double seconds) {
    const double sign = g > 0 ? 1 : (g < 0 ? -1 : 0);
    return g * seconds - sign * a * seconds * seconds / 2;
  };
  stopX_ = static_cast<INT32>(startX_ + travel(gx, tx));
  stopY_ = static_cast<INT32>(startY_ + travel(gy, ty));
  if (snap_) {
    stopX_ = Snapped(stopX_, snapStepX_, gx);
    stopY_ = Snapped(stopY_, snapStepY_, gy);
  }
  glide_.Stop();
  glide_.SetDuration(static_cast<UINT32>(t * kMsPerSecond));
  glide_.SetEasing(glideEasing_);
  StartAnimation(&glide_);
}

void CFlingAnimator::OnAnimationStep(UINT32, double progress) {
  if (target_ == nullptr) return;
  const INT32 x = limits_.ClampX(static_cast<INT32>(startX_ + (stopX_ - startX_) * progress));
  const INT32 y = limits_.ClampY(static_cast<INT32>(startY_ + (stopY_ - startY_) * progress));
  if (MovesX(axis_)) target_->SetX(x);
  if (MovesY(axis_)) target_->SetY(y);
}
