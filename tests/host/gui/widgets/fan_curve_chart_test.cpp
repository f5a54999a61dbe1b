// The fan curve chart: a dragged inner point keeps 5 degrees from its neighbours and stays
// inside the end points, duties never fall with the temperature, the points are saved into and
// restored from the manual curve, and a profile kind that names no curve draws nothing.
#include "gui/widgets/fan_curve_chart.h"

#include <gtest/gtest.h>

#include "gui/toolkit/pointer_router.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/text_element.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

constexpr INT32 kTemperatures[] = {20, 40, 60, 80, 95};
constexpr INT32 kDutiesY[] = {200, 160, 120, 80, 40};  // higher on the plot is more duty

struct ChartScreen : WidgetScreen {
  CFanCurveChart* chart;
  std::vector<TestRow*> points;
  int reports = 0;

  ChartScreen() {
    chart = MakeWidget<CFanCurveChart>(page, 0, 0, 495, 246);
    for (UINT32 i = 0; i < kFanCurvePoints; ++i) {
      TestRow* point = TestRow::Make(chart->GetClientContainer(), 10, 10);
      point->GetView()->SetX(FanXOfTemperature(kTemperatures[i]));
      point->GetView()->SetY(kDutiesY[i]);
      points.push_back(point);
    }
    chart->SetMode(FAN_PROFILE_MANUAL);
    GetDirtyObjectList().Flush();
    chart->SetCallback([](void* binding, WIDGET_EVENT* event, void*) {
      static_cast<ChartScreen*>(binding)->reports += event->Code == 9;
    });
    chart->SetBindingData(this);
  }
  CViewElement* Point(int i) const { return points[i]->GetView(); }
  INT32 Temperature(int i) const { return FanTemperatureOfX(Point(i)->GetX()); }
  // A drag brings the point to the front, then the pointer moves it.
  void Drag(int i, INT32 x, INT32 y) {
    Point(i)->BringToFront();
    Point(i)->SetX(x);
    Point(i)->SetY(y);
    GetDirtyObjectList().Flush();
  }
};

TEST(FanCurveChart, OnlyTheInnerPointsShowAndOnlyInManualMode) {
  ChartScreen s;
  EXPECT_FALSE(s.Point(0)->GetVisible());
  EXPECT_TRUE(s.Point(2)->GetVisible());
  EXPECT_FALSE(s.Point(4)->GetVisible());
  s.chart->SetMode(FAN_PROFILE_TURBO);
  EXPECT_FALSE(s.Point(2)->GetVisible());
  EXPECT_FALSE(s.chart->GetLayout()->GetDragEnabled());
  s.Drag(2, 0, 100);  // no rule runs while presets are shown
  EXPECT_EQ(s.Point(2)->GetX(), 0);
}

TEST(FanCurveChart, TemperaturesKeepTheirGapsAndTheEndPointsBound) {
  struct {
    const char* name;
    int point;
    INT32 x;  // where the pointer puts it
    int neighbour;
    INT32 offset;  // from the neighbour's temperature
  } cases[] = {
      {"point 2 onto point 1", 2, FanXOfTemperature(40), 1, +5},
      {"point 2 onto point 3", 2, FanXOfTemperature(80), 3, -5},
      {"point 1 left of point 0", 1, FanXOfTemperature(10), 0, 0},
      {"point 3 past point 4", 3, FanXOfTemperature(99), 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartScreen s;
    s.Drag(c.point, c.x, kDutiesY[c.point]);
    EXPECT_EQ(s.Temperature(c.point), s.Temperature(c.neighbour) + c.offset);
  }
}

TEST(FanCurveChart, DutiesNeverFallAsTheTemperatureRisesAndStayInThePlot) {
  ChartScreen s;
  s.Drag(2, s.Point(2)->GetX(), 60);  // above point 3
  EXPECT_EQ(s.Point(3)->GetY(), 60);
  s.Drag(2, s.Point(2)->GetX(), 180);  // below point 1
  EXPECT_EQ(s.Point(1)->GetY(), 180);
  s.Drag(3, s.Point(3)->GetX(), 10);  // more duty than the hidden last point
  EXPECT_EQ(s.Point(3)->GetY(), kDutiesY[4]);
  s.Drag(1, s.Point(1)->GetX(), 230);  // less duty than the hidden first point
  EXPECT_EQ(s.Point(1)->GetY(), kDutiesY[0]);
  // With the end points on the plot's edges, the plot itself is the bound.
  s.Point(0)->SetY(246 - 10);
  s.Point(4)->SetY(0);
  s.Drag(2, s.Point(2)->GetX(), 400);
  EXPECT_EQ(s.Point(2)->GetY(), 246 - 10);
  s.Drag(2, s.Point(2)->GetX(), -50);
  EXPECT_EQ(s.Point(2)->GetY(), 0);
}

TEST(FanCurveChart, PointsAreSavedIntoTheManualCurveAndRestoredFromIt) {
  ChartScreen s;
  s.chart->SavePoints();
  s.Drag(2, s.Point(2)->GetX(), 100);
  s.chart->OnPointerUp(0, 0, 0, nullptr);
  EXPECT_TRUE(s.chart->Modified);
  EXPECT_EQ(s.reports, 1);
  s.chart->RestorePoints();
  EXPECT_EQ(s.Point(2)->GetY(), kDutiesY[2]);
  EXPECT_FALSE(s.chart->Modified);
  EXPECT_EQ(s.chart->ProfileSet.Curves[FAN_CURVE_MANUAL].Duty[2], kDutiesY[2]);

  s.chart->SetMode(FAN_PROFILE_SILENT);
  s.Point(2)->SetY(30);
  s.chart->RestorePoints();  // a preset shows: nothing to restore
  EXPECT_EQ(s.Point(2)->GetY(), 30);
}

TEST(FanCurveChart, TheLinesFollowTheModeAndAnUnknownKindDrawsNone) {
  ChartScreen s;
  std::vector<std::vector<SkPoint>> lines = s.chart->Lines();
  ASSERT_EQ(lines.size(), 2u);  // the saved curve and the live points
  EXPECT_EQ(lines[1].size(), 8u);
  EXPECT_EQ(lines[1][2], lines[1][3]) << "the first inner point twice";
  s.chart->FanStop = true;
  EXPECT_EQ(s.chart->Lines()[1][1].y(), 246.0f) << "with the fan stop the line starts on the floor";
  s.chart->SetMode(FAN_PROFILE_TURBO);
  lines = s.chart->Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 8u);
  for (INT32 kind : {5, 9, -1}) {
    s.chart->SetMode(kind);
    EXPECT_TRUE(s.chart->Lines().empty()) << kind;
  }
}

class ScriptedPointer final : public CPointerSource {
 public:
  POINTER_STATE Next = {};
  bool Fresh = false;
  EFI_STATUS GetState(POINTER_STATE* state) override {
    if (!Fresh) return EFI_NOT_READY;
    Fresh = false;
    *state = Next;
    return EFI_SUCCESS;
  }
};

// Pressed on a point and moved by the pointer: the box names the point's temperature and duty
// beside the pointer, unless the pointer is too near the right or the bottom edge.
TEST(FanCurveChart, TheTooltipFollowsTheDraggedPointAwayFromTheEdges) {
  ChartScreen s;
  auto* tooltip = new CTooltipBox(s.page);
  tooltip->Release();
  GetRenderManager().SetTooltipView(tooltip->GetView());
  GetRenderManager().SetRootView(s.screen);
  GetPointerEventRouter().SetHitTestRoot(s.page);
  ScriptedPointer pointer;
  CInputManager& input = GetInputManager();
  input.SetPointerSource(&pointer);
  auto report = [&](INT32 x, INT32 y, bool pressed) {
    pointer.Next = {x, y, pressed, false, false, false, false};
    pointer.Fresh = true;
    input.PollPointer();
    GetDirtyObjectList().Flush();
  };
  const INT32 x = s.Point(2)->GetX() + 5, y = s.Point(2)->GetY() + 5;
  report(x, y, true);
  report(x, y - 20, true);
  CViewElement* box = tooltip->GetView();
  EXPECT_TRUE(box->GetVisible());
  EXPECT_EQ(box->GetX(), x);
  EXPECT_EQ(box->GetY(), y - 20 + 32);
  const std::u16string text(tooltip->TooltipText);
  EXPECT_NE(text.find(u"Temperature: 60"), std::u16string::npos) << std::string(text.begin(), text.end());
  EXPECT_NE(text.find(u"Fan Power Duty: "), std::u16string::npos);

  box->SetVisible(false);
  report(1024 - 100, y - 20, true);  // within 115 pixels of the right edge
  EXPECT_FALSE(box->GetVisible());
  report(1024 - 100, y - 20, false);
  EXPECT_EQ(s.reports, 1);
  input.SetPointerSource(nullptr);
  GetRenderManager().SetTooltipView(nullptr);
  GetRenderManager().SetRootView(nullptr);
}

}  // namespace
