// A panel that slides open when the pointer touches its top-right corner and slides away when
// the pointer leaves it towards the left. Its children are stacked in a child area that can show
// a background image; up and down move the focus among them. While the panel is closed its
// children are disabled in the focus order, so the keyboard cannot reach them. A closed panel
// is hidden: the page that owns it decides when to show it again.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/widgets/page_container.h"

class CStackLayout;

class CAnimatedStackContainer : public CControl {
 public:
  static constexpr UINT32 kSlideMs = 700;
  // The square at the top-right corner that opens the panel.
  static constexpr INT32 kOpenCorner = 20;

  explicit CAnimatedStackContainer(CViewElement* parent);

  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  CViewElement* GetClientContainer() override { return childArea_; }

  bool IsOpen() const { return open_; }
  bool IsAnimating() const { return animating_; }
  UI_POINT GetHomePoint() const { return home_; }
  CStackLayout* GetLayout() const { return layout_; }

 protected:
  ~CAnimatedStackContainer() override = default;

 private:
  class CSlideTarget final : public CAnimationTarget {
   public:
    explicit CSlideTarget(CAnimatedStackContainer* panel) : panel_(panel) {}
    void OnAnimationEnd(UINT32) override { panel_->OnSlideEnd(); }
    void OnAnimationStep(UINT32, double progress) override { panel_->OnSlideStep(progress); }

   private:
    CAnimatedStackContainer* panel_;
  };

  void Slide(UI_POINT from, UI_POINT to, bool opening);
  void RegisterChildren(bool enabled);
  void OnSlideStep(double progress);
  void OnSlideEnd();
  bool FocusFound(CViewElement* found);

  CViewElement* childArea_ = nullptr;
  CStackLayout* layout_ = nullptr;  // owned by the child area
  CSlideTarget slideTarget_{this};
  CAnimation slide_;
  bool opening_ = false;
  bool animating_ = false;
  UI_POINT start_ = {0, 0};
  UI_POINT end_ = {0, 0};
  UI_POINT home_ = {0, 0};
  bool open_ = false;
  bool homeUnread_ = true;
};
