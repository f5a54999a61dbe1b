// A scrolling viewport: a clipping view holding one content view that the user drags with the
// pointer (gliding on after a fast release), kept inside its scroll range, with a thin thumb
// for vertical scrolling. It passes the focus and navigation notifications of the controls
// inside it on to the container that owns it.
#pragma once

#include "gui/toolkit/trackers.h"
#include "gui/toolkit/ui_object.h"

// The axes a scroll view scrolls on; only the vertical one shows a thumb.
enum SCROLL_VIEW_AXIS : INT32 {
  SCROLL_VIEW_HORIZONTAL = 0,
  SCROLL_VIEW_VERTICAL = 1,
  SCROLL_VIEW_BOTH = 2,
};

// A range of content positions; the content is not scrolled at 0 and scrolls to negative
// positions. A content smaller than the viewport gives Min > Max: the content stays at 0.
struct SCROLL_RANGE {
  INT32 Min;
  INT32 Max;
};

// Where the thumb lies on the viewport, in viewport pixels.
struct SCROLL_THUMB {
  INT32 Top;
  INT32 Length;
};

class CScrollView final : public CUiObject {
 public:
  // The thumb: 3 pixels wide, its right edge 7 pixels inside the viewport's right edge.
  static constexpr INT32 kThumbLeftInset = 10;
  static constexpr INT32 kThumbRightInset = 7;
  static constexpr INT32 kMinimumThumbLength = 10;
  static constexpr UINT32 kThumbColor = 0xFFFFFFFF;
  // A thumb drag moves the content as if the viewport were this many pixels high.
  static constexpr INT32 kThumbDragScale = 456;

  // The viewport is a new child of the parent, announced to the parent's layout. Two
  // references; the creating container drops one at once.
  CScrollView(CViewElement* parent, INT32 axisMode);

  // Called once, after the content view was made a child of the viewport.
  void SetContent(CViewElement* content);
  CViewElement* GetContent() const { return content_; }
  void UpdateScrollRange();
  SCROLL_RANGE RangeX() const { return rangeX_; }
  SCROLL_RANGE RangeY() const { return rangeY_; }
  // The thumb, when one is drawn: vertical axis only, content taller than the viewport.
  bool GetThumb(SCROLL_THUMB* thumb) const;
  INT32 AxisMode() const { return axisMode_; }
  const CFlingAnimator& Fling() const { return fling_; }
  // Whether the last press landed on the thumb.
  bool ThumbPressed() const { return thumbPress_; }

  void Paint(SkCanvas* canvas) override;
  void OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;

 private:
  ~CScrollView() override;
  void UpdateRangeX();
  void UpdateRangeY();
  void ApplyLimits();

  INT32 axisMode_;
  CFlingAnimator fling_;
  CViewElement* content_ = nullptr;  // a child of the viewport, not owned
  bool thumbPress_ = false;
  SCROLL_RANGE rangeX_ = {0, 0};
  SCROLL_RANGE rangeY_ = {0, 0};
};
