// Places the visible children of a view one after another, along x or along y, behind a start
// offset and with a fixed spacing after each. The other coordinate and the view's own size are
// left alone: a content view that grows with its children fits itself (auto width or height).
#pragma once

#include "gui/widgets/child_order_layout.h"

enum STACK_ORIENTATION : INT32 {
  STACK_HORIZONTAL = 0,
  STACK_VERTICAL = 1,  // any value but 0
};

class CStackLayout final : public CChildOrderLayout {
 public:
  static CStackLayout* Create(INT32 orientation, INT32 startOffset, INT32 spacing);

  void Relayout(CViewElement* view) override;
  void OnChildAdded(CViewElement* view, CViewElement* child) override;
  void OnChildRemoved(CViewElement* view, const CViewElement* child) override;
  void SetParam5(INT32 value) override { orientation_ = value; }
  void SetParam6(INT32 value) override { startOffset_ = value; }
  void SetParam7(INT32 value) override { spacing_ = value; }

  INT32 Orientation() const { return orientation_; }
  INT32 StartOffset() const { return startOffset_; }
  INT32 Spacing() const { return spacing_; }

 private:
  CStackLayout(INT32 orientation, INT32 startOffset, INT32 spacing)
      : orientation_(orientation), startOffset_(startOffset), spacing_(spacing) {}

  INT32 orientation_;
  INT32 startOffset_;
  INT32 spacing_;
};

// Makes the layout, attaches it to the view (which lays out at once) and leaves the view the
// only reference. Returns the layout.
CStackLayout* AttachStackLayout(CViewElement* view, INT32 orientation, INT32 startOffset, INT32 spacing);
