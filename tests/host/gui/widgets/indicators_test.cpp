// The read-only indicators: the dial's ticks, numbers and needle angle, and the level bar's
// share of its trough.
#include <gtest/gtest.h>

#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/widget_factory.h"
#include "gui/widgets/level_bar.h"
#include "gui/widgets/value_scale.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

CValueScale* MakeScale(WidgetScreen& s, INT32 start, INT32 end) {
  auto* scale = MakeWidget<CValueScale>(s.page, 0, 0, 200, 200);
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddInt(&attributes, ATTR_SCALE_START_ANGLE, start);
  AddInt(&attributes, ATTR_SCALE_END_ANGLE, end);
  scale->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  scale->SetValueType(VALUE_U16);
  return scale;
}

void BindWord(CControl* control, UINT16 value) {
  auto* cell = static_cast<UINT16*>(PoolAllocZeroed(sizeof(UINT16)));
  *cell = value;
  control->Bind(cell, sizeof(UINT16));
}

std::vector<INT32> Labels(const std::vector<SCALE_TICK>& ticks) {
  std::vector<INT32> labels;
  for (const SCALE_TICK& tick : ticks) {
    if (tick.Major) labels.push_back(tick.Label);
  }
  return labels;
}

TEST(ValueScale, AHalfCircleHasATickEverySixDegreesAndANumberEveryThirty) {
  WidgetScreen s;
  const std::vector<SCALE_TICK> ticks = MakeScale(s, 0, 180)->Ticks();
  ASSERT_EQ(ticks.size(), 31u);
  EXPECT_EQ(ticks[30].Offset, 180.0f);
  EXPECT_EQ(Labels(ticks), (std::vector<INT32>{0, 150, 300, 450, 600, 750, 900}));
  EXPECT_FALSE(ticks[1].Major);
}

TEST(ValueScale, AFullCircleLeavesTheLastMajorTickWithoutANumber) {
  WidgetScreen s;
  const std::vector<SCALE_TICK> ticks = MakeScale(s, 0, 360)->Ticks();
  ASSERT_EQ(ticks.size(), 61u);
  const std::vector<INT32> labels = Labels(ticks);
  ASSERT_EQ(labels.size(), 13u);
  EXPECT_EQ(labels[1], 75);
  EXPECT_EQ(labels[11], 825);
  EXPECT_EQ(labels[12], kNoLabel);
  EXPECT_TRUE(MakeScale(s, 90, 30)->Ticks().empty());  // runs backwards: nothing to draw
}

TEST(ValueScale, TheNeedlesTurnWithTheValueAndTheTextFollows) {
  WidgetScreen s;
  CValueScale* scale = MakeScale(s, 0, 180);
  struct {
    UINT16 value;
    INT32 angle;
  } cases[] = {{0, 90}, {450, 180}, {900, 270}};
  for (const auto& c : cases) {
    BindWord(scale, c.value);
    EXPECT_EQ(scale->GetNeedle()->GetRotation(), c.angle) << c.value;
    EXPECT_EQ(scale->GetSecondNeedle()->GetRotation(), c.angle) << c.value;
  }
  EXPECT_EQ(std::u16string(scale->GetValueLabel()->Text, scale->GetValueLabel()->TextLength), u"900");
  // A block shorter than the value reads as what it holds.
  auto* byte = static_cast<UINT8*>(PoolAllocZeroed(1));
  *byte = 90;
  scale->Bind(byte, 1);
  EXPECT_EQ(scale->GetNeedle()->GetRotation(), 90 + 18);
}

TEST(LevelBar, TheBarTakesTheValuesShareOfTheTroughAndNeverMore) {
  WidgetScreen s;
  auto* bar = MakeWidget<CLevelBar>(s.page, 0, 0, 200, 20);
  struct {
    UINT32 value;
    UINT32 fullScale;
    INT32 width;
  } cases[] = {{50, 0, 99}, {1, 3, 65}, {100, 100, 198}, {250, 100, 198}, {0, 100, 0}};
  for (const auto& c : cases) {
    bar->SetFullScale(c.fullScale);
    auto* cell = static_cast<UINT32*>(PoolAllocZeroed(sizeof(UINT32)));
    *cell = c.value;
    // The length is that of the bound cell, as a page binds it, and no scale.
    bar->Bind(cell, sizeof(UINT32));
    EXPECT_EQ(bar->GetBar()->GetWidth(), c.width) << c.value << "/" << c.fullScale;
  }
  bar->Bind(nullptr, 0);  // nothing bound: the bar stays
  EXPECT_EQ(bar->GetBar()->GetWidth(), 0);
  bar->SetState(CONTROL_HIDDEN);
  EXPECT_FALSE(bar->GetView()->GetVisible());
}

}  // namespace
