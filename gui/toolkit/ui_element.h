// A framed box with a client view for its content: the base of every control. A primary press
// can drag it, resize it or fling it, as the widget class enables.
//
// The element makes its own view inside the parent view (the parent keeps it, see ui_object.h)
// and a client view inside that, inset on every side and clipping its children, where content
// and child controls go.
#pragma once

#include "gui/toolkit/animation.h"
#include "gui/toolkit/trackers.h"
#include "gui/toolkit/ui_object.h"

// What a caller learns of the element's drag: whether it is following the pointer, and what.
struct DRAG_STATE {
  bool Active;
  CViewElement* Target;
};

class CUiElement : public CUiObject {
 public:
  explicit CUiElement(CViewElement* parent);

  // Shadow, frame and fill of the box, each as the view's flags ask.
  void Paint(SkCanvas* canvas) override;
  // A press starts the first enabled of drag, resize and fling; without one it climbs the tree.
  void OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  // The client view keeps its insets on both sides.
  void OnWidthChanged() override;
  void OnHeightChanged() override;

  // The drag tracker's state; callers test whether it is tracking.
  virtual void GetDragState(DRAG_STATE* out) const {
    *out = DRAG_STATE{dragTracker_.IsActive(), dragTracker_.GetTarget()};
  }

  CViewElement* GetClientView() const { return clientView_; }
  INT32 GetClientInsetX() const { return clientInsetX_; }
  INT32 GetClientInsetY() const { return clientInsetY_; }
  void SetClientInsets(INT32 x, INT32 y);

  UINT32 FillColor = 0x80FFFFFF;
  UINT32 FrameColor = 0xFF404040;
  UINT32 ShadowColor = 0xFF000000;
  INT32 CornerRadius = 5;
  // The box's distance from the view's edges; the shadow blurs over it.
  INT32 FrameInset = 10;
  bool DragEnabled = false;
  bool ResizeEnabled = false;
  bool FlingEnabled = false;

 protected:
  ~CUiElement() override;

  CDragTracker dragTracker_;
  CResizeTracker resizeTracker_;
  CFlingAnimator flingAnimator_{TRACK_BOTH};

 private:
  INT32 clientInsetX_ = 30;
  INT32 clientInsetY_ = 30;
  CViewElement* clientView_ = nullptr;
};
