// One fan's speed curve, duty over temperature, drawn over the fan page's plot; in manual mode
// the user drags the curve's three inner points. The chart only draws, constrains (through its
// layout) and reports: the page feeds it a profile set in plot pixels and reads the points back.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/widgets/fan_curve_layout.h"
#include "gui/widgets/fan_profile.h"

enum FAN_CHART_ATTRIBUTE : UINT32 {
  ATTR_CHART_PROFILE_SET = 361,  // a pointer to a FAN_PROFILE_SET in plot pixels
  ATTR_CHART_VALUE_A = 362,
  ATTR_CHART_VALUE_B = 363,
  ATTR_CHART_MARGIN_X = 364,
  ATTR_CHART_MARGIN_Y = 365,
};

class CFanCurveChart : public CControl {
 public:
  static constexpr UINT32 kCurveColor = 0xFF1CECFE;
  static constexpr UINT32 kSavedCurveColor = 0xFFCCCCCC;
  static constexpr UINT32 kLiveCurveColor = 0xFFFF0000;
  static constexpr float kStrokeWidth = 2.0f;
  static constexpr UINT32 kCurvePoints = 8;
  static constexpr UINT32 kSelectEvent = 9;

  explicit CFanCurveChart(CViewElement* parent);

  void Paint(SkCanvas* canvas) override;
  void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  CViewElement* GetClientContainer() override { return plot_; }

  // The profile shown (FAN_PROFILE_KIND); only manual shows and moves the inner points.
  void SetMode(INT32 mode);
  // x of each point, then y of each point, in plot pixels.
  void GetPoints(INT32 (&out)[2 * kFanCurvePoints]) const;
  void SavePoints();
  void RestorePoints();
  // The polylines a paint draws, each of kCurvePoints points.
  std::vector<std::vector<SkPoint>> Lines() const;

  // Read and written by the fan page.
  FAN_PROFILE_SET ProfileSet = {};
  INT32 Mode = FAN_PROFILE_MANUAL;
  bool FanStop = false;
  UINT32 ControlMode = 0;
  UINT32 FanKey = 0;
  bool Modified = false;

  CFanCurveLayout* GetLayout() const { return layout_; }
  CViewElement* GetPlot() const { return plot_; }

 protected:
  ~CFanCurveChart() override = default;

 private:
  std::vector<SkPoint> CurveLine(const FAN_CURVE& curve) const;
  std::vector<SkPoint> ManualLine(const INT32 (&x)[kFanCurvePoints], const INT32 (&y)[kFanCurvePoints]) const;
  void HideTooltip() const;

  CViewElement* plot_ = nullptr;
  CFanCurveLayout* layout_ = nullptr;  // owned by the plot view
  INT32 marginX_ = 0;
  INT32 marginY_ = 0;
  INT32 valueA_ = 0;
  INT32 valueB_ = 0;
};
