// An image that changes on a repeating timer: a sequence of frames from the control's image
// file (six or ten), or one fixed picture that may spin, or an idle picture. The page sets the
// fixed and idle ids, the spin flag and a per-period callback directly.
#pragma once

#include "gui/toolkit/animation.h"
#include "gui/toolkit/control.h"

enum ANIMATION_PERIOD_KIND : UINT8 {
  PERIOD_SIX_FRAMES = 0,  // 33 ms
  PERIOD_TEN_FRAMES = 1,  // 33 ms
  PERIOD_FAST_2 = 2,      // 33 ms, frame set unchanged
  PERIOD_FAST_3 = 3,
  PERIOD_SLOW = 4,    // 500 ms
  PERIOD_MEDIUM = 5,  // 62 ms
};

using ANIMATION_PERIOD_CALLBACK = void (*)(UINT64 periods);

class CAnimatedImage : public CControl {
 public:
  static constexpr UINT32 kInitialPeriodMs = 50;
  static constexpr UINT16 kSixFrameFirst = 1844;  // frame n is kSixFrameFirst - n
  static constexpr UINT16 kTenFrameFirst = 1854;
  static constexpr UINT16 kSpinStep = 24;  // degrees per period

  explicit CAnimatedImage(CViewElement* parent);

  void Paint(SkCanvas* canvas) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return GetView(); }

  void SetAnimationPeriod(UINT8 kind);
  void SetAnimating(bool on);
  // One period: the next frame and a further turn.
  void OnPeriod();
  // The picture that a paint draws now.
  UINT16 CurrentImageId() const;

  UINT16 FixedImageId = 0;
  UINT16 IdleImageId = 0;
  bool Rotate = true;
  ANIMATION_PERIOD_CALLBACK PeriodCallback = nullptr;

  UINT16 Angle() const { return angle_; }
  INT32 Frame() const { return frame_; }
  bool IsRunning() const { return running_; }
  UINT64 Periods() const { return periods_; }
  const CAnimation& GetAnimation() const { return animation_; }

 protected:
  ~CAnimatedImage() override = default;

 private:
  class CImageTarget final : public CAnimationTarget {
   public:
    explicit CImageTarget(CAnimatedImage* owner) : owner_(owner) {}
    void OnAnimationEnd(UINT32 id) override;
    void OnAnimationStep(UINT32 id, double progress) override { (void)id, (void)progress; }

   private:
    CAnimatedImage* owner_;
  };

  CImageTarget target_{this};
  CAnimation animation_{&target_};  // leaves the ticker when the image goes
  UINT16 angle_ = 0;
  bool running_ = false;
  UINT64 periods_ = 0;
  INT32 frame_ = 0;
  bool tenFrames_ = false;
};
