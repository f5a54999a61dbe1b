#include "gui/widgets/fan_curve_chart.h"

#include <cstring>

#include "SkCanvas.h"
#include "SkPaint.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/widget_values.h"

namespace {

SkPoint Point(INT32 x, INT32 y) { return SkPoint::Make(static_cast<SkScalar>(x), static_cast<SkScalar>(y)); }

}  // namespace

CFanCurveChart::CFanCurveChart(CViewElement* parent) : CControl(parent) {
  plot_ = new CViewElement(GetClientView());
  layout_ = CFanCurveLayout::Create();
  plot_->SetLayout(layout_);
  layout_->Release();  // the plot view keeps it
}

void CFanCurveChart::OnWidthChanged() {
  CControl::OnWidthChanged();
  plot_->SetWidth(GetClientView()->GetWidth());
}

void CFanCurveChart::OnHeightChanged() {
  CControl::OnHeightChanged();
  plot_->SetHeight(GetClientView()->GetHeight());
}

void CFanCurveChart::OnNotify(UINT32 code) {
  if (GetView() != nullptr) GetView()->NotifyAncestors(code);
}

void CFanCurveChart::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* a = list; a != nullptr; a = a->Next) {
    switch (a->Id) {
      case ATTR_CHART_PROFILE_SET:
        if (const auto* set = reinterpret_cast<const FAN_PROFILE_SET*>(a->ValueAs<UINTN>())) {
          ProfileSet = *set;
          FanStop = set->FanStopOn != 0;
          ControlMode = set->ControlMode;
          FanKey = set->FanKey;
        }
        break;
      case ATTR_CHART_VALUE_A: valueA_ = a->ValueAs<INT32>(); break;
      case ATTR_CHART_VALUE_B: valueB_ = a->ValueAs<INT32>(); break;
      case ATTR_CHART_MARGIN_X: marginX_ = a->ValueAs<INT32>(); break;
      case ATTR_CHART_MARGIN_Y: marginY_ = a->ValueAs<INT32>(); break;
      default: break;
    }
  }
  layout_->SetParam1(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_1], gUiScaleX));
  layout_->SetParam2(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_2], gUiScaleY));
  layout_->SetParam3(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_3], gUiScaleX));
  layout_->SetParam4(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_4], gUiScaleY));
  plot_->RequestLayout();
}

// Only the inner points show, and only in manual mode; the end points are bounds.
void CFanCurveChart::SetMode(INT32 mode) {
  Mode = mode;
  const std::vector<CViewElement*>& points = layout_->Points();
  for (CViewElement* point : points) point->SetVisible(false);
  if (mode == FAN_PROFILE_MANUAL) {
    for (size_t i = 1; i + 1 < points.size(); ++i) points[i]->SetVisible(true);
  }
  layout_->SetDragEnabled(mode == FAN_PROFILE_MANUAL);
  GetView()->Invalidate();
}

void CFanCurveChart::GetPoints(INT32 (&out)[2 * kFanCurvePoints]) const {
  const std::vector<CViewElement*>& points = layout_->Points();
  for (UINT32 i = 0; i < kFanCurvePoints; ++i) {
    out[i] = i < points.size() ? points[i]->GetX() : 0;
    out[kFanCurvePoints + i] = i < points.size() ? points[i]->GetY() : 0;
  }
}

void CFanCurveChart::SavePoints() {
  INT32 values[2 * kFanCurvePoints];
  GetPoints(values);
  FAN_CURVE& saved = ProfileSet.Curves[FAN_CURVE_MANUAL];
  for (UINT32 i = 0; i < kFanCurvePoints; ++i) {
    saved.Temperature[i] = values[i];
    saved.Duty[i] = values[kFanCurvePoints + i];
  }
  ProfileSet.FanStopOn = FanStop ? 1 : 0;
  ProfileSet.ControlMode = ControlMode;
  if (Mode == FAN_PROFILE_MANUAL) Modified = false;
}

void CFanCurveChart::RestorePoints() {
  if (Mode != FAN_PROFILE_MANUAL) return;
  const FAN_CURVE& saved = ProfileSet.Curves[FAN_CURVE_MANUAL];
  const std::vector<CViewElement*>& points = layout_->Points();
  for (size_t i = 0; i < points.size() && i < kFanCurvePoints; ++i) {
    points[i]->SetX(saved.Temperature[i]);
    points[i]->SetY(saved.Duty[i]);
  }
  SavePoints();
}

// Drawing -------------------------------------------------------------------------------------

std::vector<SkPoint> CFanCurveChart::CurveLine(const FAN_CURVE& curve) const {
  const INT32 width = GetClientView()->GetWidth();
  const INT32 height = plot_->GetHeight();
  std::vector<SkPoint> line = {Point(marginX_, height - marginY_), Point(marginX_, marginY_ + curve.Duty[0])};
  for (UINT32 i = 0; i < kFanCurvePoints; ++i)
    line.push_back(Point(curve.Temperature[i] + marginX_, curve.Duty[i] + marginY_));
  line.push_back(Point(width - marginX_, marginY_ + curve.Duty[kFanCurvePoints - 1]));
  return line;
}

// The manual line starts at the first inner point (flat, or from zero with the fan stop) and
// leaves point 0 out.
std::vector<SkPoint> CFanCurveChart::ManualLine(const INT32 (&x)[kFanCurvePoints],
                                                const INT32 (&y)[kFanCurvePoints]) const {
  const INT32 width = GetClientView()->GetWidth();
  const INT32 height = plot_->GetHeight();
  std::vector<SkPoint> line = {Point(marginX_, height - marginY_)};
  line.push_back(FanStop ? Point(marginX_ + x[1], height - marginY_) : Point(marginX_, marginY_ + y[1]));
  line.push_back(Point(x[1] + marginX_, y[1] + marginY_));
  for (UINT32 i = 1; i < kFanCurvePoints; ++i) line.push_back(Point(x[i] + marginX_, y[i] + marginY_));
  line.push_back(Point(width - marginX_, marginY_ + y[kFanCurvePoints - 1]));
  return line;
}

std::vector<std::vector<SkPoint>> CFanCurveChart::Lines() const {
  std::vector<std::vector<SkPoint>> lines;
  if (layout_->Points().empty()) return lines;
  if (Mode == FAN_PROFILE_MANUAL) {
    const FAN_CURVE& saved = ProfileSet.Curves[FAN_CURVE_MANUAL];
    lines.push_back(ManualLine(saved.Temperature, saved.Duty));
    INT32 values[2 * kFanCurvePoints];
    GetPoints(values);
    INT32 x[kFanCurvePoints], y[kFanCurvePoints];
    std::memcpy(x, values, sizeof(x));
    std::memcpy(y, values + kFanCurvePoints, sizeof(y));
    lines.push_back(ManualLine(x, y));
    return lines;
  }
  UINT32 curve = 0;
  if (Mode >= 0 && FanCurveOfProfile(static_cast<UINT32>(Mode), &curve))
    lines.push_back(CurveLine(ProfileSet.Curves[curve]));
  return lines;
}

void CFanCurveChart::Paint(SkCanvas* canvas) {
  CUiElement::Paint(canvas);
  if (canvas == nullptr) return;
  const std::vector<std::vector<SkPoint>> lines = Lines();
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeWidth(kStrokeWidth);
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool manual = Mode == FAN_PROFILE_MANUAL;
    paint.setColor(!manual ? kCurveColor : i == 0 ? kSavedCurveColor : kLiveCurveColor);
    canvas->drawPoints(SkCanvas::kPolygon_PointMode, lines[i].size(), lines[i].data(), paint);
  }
}

// Input ---------------------------------------------------------------------------------------

void CFanCurveChart::HideTooltip() const {
  CViewElement* box = GetRenderManager().GetTooltipView();
  if (box == nullptr) return;
  box->SetX(0);
  box->SetY(0);
  box->SetWidth(0);
  box->SetHeight(0);
  box->SetVisible(false);
  box->SendToBack();
  box->Invalidate();
}

void CFanCurveChart::OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)x, (void)y, (void)buttons, (void)hit;
  Ref<CUiObject> hold(this);
  if (CViewElement* owner = NearestOwnedAncestor(GetView())) owner->Invalidate();
  GetView()->Invalidate();
  HideTooltip();
  Modified = true;
  WIDGET_EVENT event = {kSelectEvent};
  InvokeCallback(&event, nullptr);
}
