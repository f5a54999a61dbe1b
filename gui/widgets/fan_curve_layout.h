// The layout of a fan chart's plot: it tracks the five point widgets and, while one is dragged,
// keeps the curve well formed. Temperatures stay at least 5 degrees apart and inside the end
// points, duties never fall as the temperature rises, and no point leaves the plot.
#pragma once

#include <vector>

#include "SkPoint.h"
#include "gui/toolkit/layout.h"
#include "gui/toolkit/view_element.h"

// The plot is 495 pixels for 100 degrees.
INT32 FanTemperatureOfX(INT32 x);
INT32 FanXOfTemperature(INT32 temperature);
// Percent of the 246-pixel plot height.
INT32 FanDutyPercentOfY(INT32 y);

class CFanCurveLayout final : public CLayout {
 public:
  static constexpr UINT32 kCapacity = 11;
  static constexpr INT32 kMinimumGap = 5;  // degrees between neighbours

  static CFanCurveLayout* Create() { return new CFanCurveLayout(); }
  CFanCurveLayout(const CFanCurveLayout&) = delete;
  CFanCurveLayout& operator=(const CFanCurveLayout&) = delete;

  // Points are placed by their own x and y.
  void Relayout(CViewElement* view) override { (void)view; }
  void OnChildAdded(CViewElement* view, CViewElement* child) override;
  void OnChildRemoved(CViewElement* view, const CViewElement* child) override;
  void AddRef() override { ++referenceCount_; }
  void Release() override;
  void SetParam1(INT32 value) override { params_[0] = value; }
  void SetParam2(INT32 value) override { params_[1] = value; }
  void SetParam3(INT32 value) override { params_[2] = value; }
  void SetParam4(INT32 value) override { params_[3] = value; }

  // What the listeners on every point run when the dirty-object list is flushed.
  void OnPointMovedX();
  void OnPointMovedY();

  void SetDragEnabled(bool enabled) { dragEnabled_ = enabled; }
  bool GetDragEnabled() const { return dragEnabled_; }
  const std::vector<CViewElement*>& Points() const { return points_; }

 private:
  CFanCurveLayout() = default;
  ~CFanCurveLayout() = default;
  // The point being dragged (the last child: a drag brings it to the front) and its place.
  bool DraggedPoint(CViewElement** point, INT32* index) const;
  void LowerDutiesBefore(INT32 index, INT32 y);
  void RaiseDutiesAfter(INT32 index, INT32 y);
  void Repaint() const;
  void ShowTooltip(const CViewElement* point) const;

  CViewElement* container_ = nullptr;  // the plot view
  INT32 params_[4] = {};
  std::vector<CViewElement*> points_;  // not counted: forgotten when they leave
  INT32 referenceCount_ = 1;
  bool dragEnabled_ = true;
};
