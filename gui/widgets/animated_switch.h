// A picture that changes with a short animation: the new picture slides in from the right (or
// is wiped in from its left edge) while the old one fades out over it. Both show the control's
// normal resource image; the page sets the outgoing picture to the old state before it starts.
#pragma once

#include "gui/toolkit/animation.h"
#include "gui/toolkit/control.h"

enum SWITCH_STYLE : INT32 {
  SWITCH_SLIDE = 0,
  SWITCH_WIPE = 1,
};

class CAnimatedSwitch : public CControl {
 public:
  static constexpr UINT32 kDurationMs = 400;
  static constexpr UINT32 kSelectEvent = 9;

  explicit CAnimatedSwitch(CViewElement* parent);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return GetView(); }
  void UpdateVisualState() override;

  // The normal picture's id, shown at once.
  void SetImageId(UINT16 id);
  // Finishes a running change first, then runs a new one.
  void StartSwitchAnimation();
  // The change at progress 0 to 1 (linear), and its end.
  void StepTo(double progress);
  void Finish();

  INT32 Style = SWITCH_SLIDE;  // set by the page

  bool IsAnimating() const { return animating_; }
  CViewElement* GetIncoming() const { return incoming_; }
  CViewElement* GetOutgoing() const { return outgoing_; }
  CAnimation& GetAnimation() { return animation_; }

 protected:
  ~CAnimatedSwitch() override = default;

 private:
  // The switch's own animation target, apart from the control's scrolling one.
  class CSwitchTarget final : public CAnimationTarget {
   public:
    explicit CSwitchTarget(CAnimatedSwitch* owner) : owner_(owner) {}
    void OnAnimationEnd(UINT32 id) override;
    void OnAnimationStep(UINT32 id, double progress) override;

   private:
    CAnimatedSwitch* owner_;
  };

  void ShowNormalImage(CViewElement* view);

  CViewElement* incoming_ = nullptr;
  CViewElement* outgoing_ = nullptr;
  CSwitchTarget target_{this};
  CAnimation animation_{&target_};  // leaves the ticker when the switch goes
  bool animating_ = false;
  INT32 fromX_ = 0, fromY_ = 0, toX_ = 0, toY_ = 0;
  INT32 homeX_ = 0, homeY_ = 0;
  INT32 width_ = 0;
};
