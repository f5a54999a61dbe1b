// The fan preview: the curve of the selected profile (the manual one starting flat, none for a
// kind that names no curve) and the history graph between the bottom and the top edge.
#include "gui/widgets/fan_profile_preview.h"

#include <gtest/gtest.h>

#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

struct PreviewScreen : WidgetScreen {
  CFanProfilePreview* preview;
  FAN_PROFILE_SET set = {};
  FAN_PREVIEW_MODE mode = {};

  // With a sample count the graph is that many columns wide, as the style tables give it.
  PreviewScreen(UINT8 kind, UINT32 profile, INT32 samples = 0) {
    for (UINT32 c = 0; c < kFanCurves; ++c) {
      for (UINT32 i = 0; i < kFanCurvePoints; ++i) {
        set.Curves[c].Temperature[i] = static_cast<INT32>(40 * i + c);
        set.Curves[c].Duty[i] = static_cast<INT32>(100 - 20 * i - c);
      }
    }
    set.ProfileKind = profile;
    mode.Kind = kind;
    mode.Range = 100;
    preview = MakeWidget<CFanProfilePreview>(page, 0, 0, 236, 143);
    ATTRIBUTE_RECORD* attributes = nullptr;
    const UINTN setAddress = reinterpret_cast<UINTN>(&set);
    const UINTN modeAddress = reinterpret_cast<UINTN>(&mode);
    PageNodeAddAttribute(&attributes, ATTR_PREVIEW_PROFILE_SET, sizeof(setAddress), &setAddress);
    PageNodeAddAttribute(&attributes, ATTR_PREVIEW_MODE, sizeof(modeAddress), &modeAddress);
    if (samples > 0) AddInt(&attributes, ATTR_WIDTH, samples);
    AddInt(&attributes, ATTR_PREVIEW_OFFSET_X, 3);
    AddInt(&attributes, ATTR_PREVIEW_OFFSET_Y, 2);
    preview->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
  }
};

TEST(FanProfilePreview, DrawsTheCurveOfTheSelectedProfile) {
  struct {
    UINT32 profile;
    INT32 curve;  // -1: none
  } cases[] = {{FAN_PROFILE_STANDARD, 0}, {FAN_PROFILE_SILENT, 2},     {FAN_PROFILE_TURBO, 1},
               {FAN_PROFILE_MANUAL, 4},   {FAN_PROFILE_FULL_SPEED, 3}, {5, -1},
               {0xFFFFFFFF, -1}};
  for (const auto& c : cases) {
    PreviewScreen s(1, c.profile);
    const std::vector<SkPoint> points = s.preview->LinePoints();
    if (c.curve < 0) {
      EXPECT_TRUE(points.empty()) << c.profile;
      continue;
    }
    ASSERT_EQ(points.size(), 8u) << c.profile;
    EXPECT_EQ(points[0], SkPoint::Make(3, 143 - 2));
    EXPECT_EQ(points[2].x(), static_cast<float>(0 + c.curve + 3)) << "the curve's own first temperature";
    EXPECT_EQ(points[7], SkPoint::Make(236 - 3, 2 + 100 - 80 - c.curve));
    // The manual curve starts flat: its first duty is its second.
    const float firstDuty = static_cast<float>(2 + (c.curve == 4 ? 100 - 20 - c.curve : 100 - c.curve));
    EXPECT_EQ(points[1].y(), firstDuty) << c.profile;
    EXPECT_EQ(points[2].y(), firstDuty) << c.profile;
  }
}

TEST(FanProfilePreview, TheHistoryRunsFromTheBottomEdgeToTheTopEdge) {
  PreviewScreen s(0, 0, 4);
  ASSERT_EQ(s.preview->Samples.size(), 5u);  // one per column and room for the next
  s.preview->Samples = {0, 50, 100, 25, 77};
  const std::vector<SkPoint> points = s.preview->LinePoints();
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0], SkPoint::Make(0, 143));
  EXPECT_EQ(points[1], SkPoint::Make(1, 143 - 143 * 50 / 100));
  EXPECT_EQ(points[2], SkPoint::Make(2, 0));
}

}  // namespace
