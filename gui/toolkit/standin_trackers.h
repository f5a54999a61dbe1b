// Stand-in for the animation object and the pointer trackers until the time base and the
// trackers arrive in the tree; the real header replaces this one at merge. It carries only what
// the control base uses: the fields it sets at construction and the calls it makes.
#pragma once

#include "uefi/base.h"

class CViewElement;

class CAnimationTarget {
 public:
  virtual void OnAnimationStart(UINT32 id) { (void)id; }
  virtual void OnAnimationEnd(UINT32 id) { (void)id; }
  virtual void OnAnimationStep(UINT32 id, double progress) = 0;

 protected:
  virtual ~CAnimationTarget() = default;
};

class CAnimation;
using ANIMATION_EASING = double (*)(const CAnimation& animation);

class CAnimation {
 public:
  UINT32 Duration = 0;  // ms
  bool Running = false;
  double Progress = 0;  // raw, 0 to 1
  ANIMATION_EASING Easing = nullptr;
  CAnimationTarget* Target = nullptr;
  UINT32 Id = 0;
  INT32 TickerSlot = -1;
};

inline double EaseLinear(const CAnimation& animation) { return animation.Progress; }
inline double EaseCubic(const CAnimation& animation) {
  return animation.Progress * animation.Progress * animation.Progress;
}

inline void StartAnimation(CAnimation* animation) {
  animation->Progress = 0;
  animation->Running = true;
  if (animation->Target != nullptr) animation->Target->OnAnimationStart(animation->Id);
}

enum TRACKER_AXIS : INT32 { TRACK_X = 0, TRACK_Y = 1, TRACK_BOTH = 2 };
constexpr INT32 kNoTrackLimit = -1;

class CDragTracker {
 public:
  void BeginTracking() { Active = Target != nullptr; }
  void EndTracking() { Active = false; }

  bool Active = false;
  CViewElement* Target = nullptr;
  INT32 AxisMode = TRACK_BOTH;
  INT32 MinimumX = kNoTrackLimit, MinimumY = kNoTrackLimit, MaximumX = kNoTrackLimit, MaximumY = kNoTrackLimit;
};

class CResizeTracker {
 public:
  void BeginTracking() { Active = Target != nullptr; }
  void EndTracking() { Active = false; }

  bool Active = false;
  CViewElement* Target = nullptr;
  INT32 AxisMode = TRACK_BOTH;
  INT32 MinimumWidth = kNoTrackLimit, MinimumHeight = kNoTrackLimit;
  INT32 MaximumWidth = kNoTrackLimit, MaximumHeight = kNoTrackLimit;
};

class CFlingAnimator final : public CAnimationTarget {
 public:
  explicit CFlingAnimator(INT32 axisMode) : AxisMode(axisMode) { Glide.Target = this; }

  void BeginTracking() {
    Glide.Running = false;
    Drag.Target = Target;
    Drag.BeginTracking();
  }
  void EndTracking() { Drag.EndTracking(); }
  void OnAnimationStep(UINT32, double) override {}

  CDragTracker Drag;
  CAnimation Glide;
  CViewElement* Target = nullptr;
  INT32 AxisMode;
};
