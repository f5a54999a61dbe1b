// Puts each child in the first free spot: children excluded from the layout stay where they
// are and act as obstacles; every other child starts at the top-left start point (or at the
// bottom-right corner) and moves along, row by row, until it overlaps nothing placed before it.
// The layout also measures the height its children need.
#pragma once

#include "gui/widgets/child_order_layout.h"

enum PLACEMENT_DIRECTION : INT32 {
  PLACEMENT_FROM_TOP_LEFT = 0,  // any value but 3
  PLACEMENT_FROM_BOTTOM_RIGHT = 3,
};

class CFreePlacementLayout final : public CChildOrderLayout {
 public:
  // A bottom-right fill keeps this far from the right edge and this far between children.
  static constexpr INT32 kRightMargin = 10;
  static constexpr float kLeftwardGap = 15.0f;

  static CFreePlacementLayout* Create() { return new CFreePlacementLayout(); }

  void Relayout(CViewElement* view) override;
  void OnChildAdded(CViewElement* view, CViewElement* child) override;
  void OnChildRemoved(CViewElement* view, const CViewElement* child) override;
  void SetParam1(INT32 value) override { startX_ = value; }
  void SetParam2(INT32 value) override { startY_ = value; }
  void SetParam3(INT32 value) override { horizontalGap_ = value; }
  void SetParam4(INT32 value) override { verticalGap_ = value; }
  void SetDirection(INT32 direction) { direction_ = direction; }

  INT32 Extent() const { return extent_; }

 private:
  CFreePlacementLayout() = default;
  void PlaceFromTopLeft(CViewElement* view);
  void PlaceFromBottomRight(CViewElement* view);
  void UpdateExtent(const CViewElement* view);

  INT32 startX_ = 0;
  INT32 startY_ = 0;
  INT32 horizontalGap_ = 0;
  INT32 verticalGap_ = 0;
  INT32 extent_ = -1;
  INT32 direction_ = PLACEMENT_FROM_TOP_LEFT;
};
