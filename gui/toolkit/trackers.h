// Pointer-driven motion for the control base: the drag tracker moves a view with the pointer
// and measures how fast it went, the resize tracker resizes a view with the pointer, and the
// fling animator lets a drag glide on and slow down after the release.
//
// A tracker listens to the input manager's pointer moves between BeginTracking and
// EndTracking. The target view is not counted: the control that embeds the tracker owns it.
#pragma once

#include "gui/toolkit/animation.h"
#include "gui/toolkit/input_manager.h"

class CViewElement;

enum TRACK_AXIS : INT32 {
  TRACK_HORIZONTAL = 0,
  TRACK_VERTICAL = 1,
  TRACK_BOTH = 2,
};

constexpr INT32 kNoTrackLimit = -1;
constexpr UINT32 kVelocitySamples = 5;
// A drag that ends closer than this to its press point, on both axes, throws nothing.
constexpr INT32 kFlingMinimumTravel = 10;

// Limits on a position or a size; kNoTrackLimit leaves a side open.
struct TRACK_LIMITS {
  INT32 MinimumX = kNoTrackLimit;
  INT32 MinimumY = kNoTrackLimit;
  INT32 MaximumX = kNoTrackLimit;
  INT32 MaximumY = kNoTrackLimit;
  // Every side is a real limit, kNoTrackLimit included: a scroll range whose far end is -1.
  bool Bounded = false;

  INT32 ClampX(INT32 x) const;
  INT32 ClampY(INT32 y) const;
};

class CTracker {
 public:
  virtual void BeginTracking() = 0;
  virtual void EndTracking() = 0;

 protected:
  virtual ~CTracker() = default;
};

class CDragTracker final : public CTracker, public CPointerListener {
 public:
  CDragTracker() = default;
  ~CDragTracker() override;
  CDragTracker(const CDragTracker&) = delete;
  CDragTracker& operator=(const CDragTracker&) = delete;

  // Starts from the input manager's pointer position; nothing without a target.
  void BeginTracking() override;
  // Stops listening; the velocity is the mean of the last samples of a drag that went far
  // enough, else zero.
  void EndTracking() override;
  void OnPointerMove(INT32 x, INT32 y, UINT32 buttons) override;

  void SetTarget(CViewElement* view) { target_ = view; }
  CViewElement* GetTarget() const { return target_; }
  void SetAxis(INT32 axis) { axis_ = axis; }
  void SetLimits(const TRACK_LIMITS& limits) { limits_ = limits; }
  // The view moves against the pointer, scaled to its height (a list dragged by its content).
  void SetProportionalVertical(bool proportional) { proportionalVertical_ = proportional; }
  bool IsActive() const { return active_; }
  double VelocityX() const { return velocityX_; }
  double VelocityY() const { return velocityY_; }

 private:
  struct SAMPLE {
    INT32 X;
    INT32 Y;
    UINT64 Counter;
  };

  INT32 TrackedY(INT32 y) const;
  void RecordSample(INT32 x, INT32 y);

  bool active_ = false;
  CViewElement* target_ = nullptr;
  INT32 axis_ = TRACK_BOTH;
  TRACK_LIMITS limits_;
  INT32 pressX_ = 0;
  INT32 pressY_ = 0;
  INT32 offsetX_ = 0;
  INT32 offsetY_ = 0;
  INT32 listenerSlot_ = -1;
  SAMPLE previous_ = {};
  SAMPLE last_ = {};
  double samplesX_[kVelocitySamples] = {};
  double samplesY_[kVelocitySamples] = {};
  UINT32 ringIndex_ = 0;
  UINT32 sampleCount_ = 0;
  double velocityX_ = 0;
  double velocityY_ = 0;
  bool proportionalVertical_ = false;
};

class CResizeTracker final : public CTracker, public CPointerListener {
 public:
  CResizeTracker() = default;
  ~CResizeTracker() override;
  CResizeTracker(const CResizeTracker&) = delete;
  CResizeTracker& operator=(const CResizeTracker&) = delete;

  void BeginTracking() override;
  void EndTracking() override;
  void OnPointerMove(INT32 x, INT32 y, UINT32 buttons) override;

  void SetTarget(CViewElement* view) { target_ = view; }
  void SetAxis(INT32 axis) { axis_ = axis; }
  // Minimum and maximum width (X) and height (Y).
  void SetLimits(const TRACK_LIMITS& limits) { limits_ = limits; }
  bool IsActive() const { return active_; }

 private:
  CViewElement* target_ = nullptr;
  INT32 axis_ = TRACK_BOTH;
  TRACK_LIMITS limits_;
  bool active_ = false;
  INT32 pressX_ = 0;
  INT32 pressY_ = 0;
  INT32 startWidth_ = 0;
  INT32 startHeight_ = 0;
  INT32 listenerSlot_ = -1;
};

class CFlingAnimator final : public CTracker, public CAnimationTarget {
 public:
  // Pixels per second squared.
  static constexpr float kDeceleration = 1400;
  // The shortest glide, in seconds.
  static constexpr double kMinimumGlideSeconds = 0.5;

  explicit CFlingAnimator(INT32 axis);
  CFlingAnimator(const CFlingAnimator&) = delete;
  CFlingAnimator& operator=(const CFlingAnimator&) = delete;

  // Stops a glide and starts dragging.
  void BeginTracking() override;
  // Ends the drag and glides on with its speed, slowing evenly, to a stop on the snap grid.
  void EndTracking() override;
  void OnAnimationStep(UINT32 id, double progress) override;

  void SetTarget(CViewElement* view);
  void SetLimits(const TRACK_LIMITS& limits);
  // 0 on an axis: no grid.
  void SetSnapStep(INT32 x, INT32 y) {
    snapStepX_ = x;
    snapStepY_ = y;
  }
  void SetSnap(bool snap) { snap_ = snap; }
  void SetGlideEasing(EASING_FUNCTION easing) { glideEasing_ = easing; }
  CDragTracker& DragTracker() { return drag_; }
  const CAnimation& Glide() const { return glide_; }
  INT32 StopX() const { return stopX_; }
  INT32 StopY() const { return stopY_; }
  // The grid point nearest to the stop, halves rounded in the direction of the throw.
  static INT32 Snapped(INT32 stop, INT32 step, INT32 velocity);

 private:
  CDragTracker drag_;
  CAnimation glide_{this};
  CViewElement* target_ = nullptr;
  INT32 axis_;
  float deceleration_ = kDeceleration;
  TRACK_LIMITS limits_;
  INT32 startX_ = 0;
  INT32 startY_ = 0;
  INT32 stopX_ = 0;
  INT32 stopY_ = 0;
  bool snap_ = true;
  INT32 snapStepX_ = 0;
  INT32 snapStepY_ = 0;
  EASING_FUNCTION glideEasing_ = EaseOutQuadratic;
};
