// The animated switch and the animated image, run by the animation ticker on the virtual
// clock: the slide and the wipe of the switch, the frames and the spin of the image.
#include <gtest/gtest.h>

#include "gui/toolkit/time_base.h"
#include "gui/widgets/animated_image.h"
#include "gui/widgets/animated_switch.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

struct AnimatedScreen : WidgetScreen {
  AnimatedScreen() { TscTicksPerSecond(); }
  // Moves the clock by ms and a half (whole-millisecond readings land on ms), then one tick.
  void Run(UINT64 ms) {
    platform.AdvanceTime(ms * TscTicksPerSecond() / 1000 + TscTicksPerSecond() / 2000);
    GetAnimationTicker().OnEvent(EVENT_HOOK_ANIMATION, 0);
  }
};

CAnimatedSwitch* MakeSwitch(AnimatedScreen& s, INT32 style) {
  auto* widget = MakeWidget<CAnimatedSwitch>(s.page, 0, 0, 40, 40);
  widget->Style = style;
  widget->GetIncoming()->SetX(10);
  return widget;
}

TEST(AnimatedSwitch, TheSlideBringsTheNewPictureInFromTheRightAsTheOldOneFades) {
  AnimatedScreen s;
  CAnimatedSwitch* widget = MakeSwitch(s, SWITCH_SLIDE);
  widget->StartSwitchAnimation();
  EXPECT_TRUE(widget->IsAnimating());
  struct {
    UINT64 ms;
    INT32 x;
    UINT8 outgoingAlpha;
  } steps[] = {{0, 50, 255}, {200, 30, 128}, {200, 10, 0}};
  for (const auto& step : steps) {
    s.Run(step.ms);
    EXPECT_NEAR(widget->GetIncoming()->GetX(), step.x, 1) << step.ms;
    EXPECT_NEAR(widget->GetOutgoing()->GetAlpha(), step.outgoingAlpha, 1) << step.ms;
  }
  EXPECT_FALSE(widget->IsAnimating());
  EXPECT_EQ(widget->GetIncoming()->GetX(), 10);
  EXPECT_FALSE(widget->GetOutgoing()->GetImageVisible());
}

TEST(AnimatedSwitch, TheWipeGrowsTheNewPictureAndARestartFinishesTheRunningOne) {
  AnimatedScreen s;
  CAnimatedSwitch* widget = MakeSwitch(s, SWITCH_WIPE);
  widget->StartSwitchAnimation();
  for (INT32 expected : {0, 20}) {
    s.Run(expected == 0 ? 0 : 200);
    EXPECT_NEAR(widget->GetIncoming()->GetWidth(), expected, 1);
  }
  widget->StartSwitchAnimation();  // halfway: the first change ends in place, the next begins
  EXPECT_TRUE(widget->IsAnimating());
  s.Run(0);
  EXPECT_EQ(widget->GetIncoming()->GetWidth(), 0);
  s.Run(400);
  EXPECT_EQ(widget->GetIncoming()->GetWidth(), 40);

  widget->Style = SWITCH_SLIDE;
  widget->StartSwitchAnimation();
  s.Run(200);
  widget->StartSwitchAnimation();
  EXPECT_EQ(widget->GetIncoming()->GetX(), 10) << "the second slide starts from the home place";
}

TEST(AnimatedSwitch, ClicksAndHoverOnlyWhileEnabled) {
  AnimatedScreen s;
  CAnimatedSwitch* widget = MakeSwitch(s, SWITCH_SLIDE);
  static int clicks = 0;
  clicks = 0;
  widget->SetCallback([](void*, WIDGET_EVENT* event, void*) { clicks += event->Code == 9; });
  widget->OnClick(5, 5, 0, widget->GetView());
  EXPECT_EQ(clicks, 0) << "nothing bound";
  widget->SetBindingData(&s);
  widget->OnClick(5, 5, 0, widget->GetView());
  EXPECT_EQ(clicks, 1);
  widget->OnPointerEnter(5, 5, 0, widget->GetView());
  EXPECT_TRUE(widget->GetHover());
  widget->OnPointerLeave(50, 5, 0, widget->GetView());
  EXPECT_FALSE(widget->GetHover());
  widget->SetState(CONTROL_DISABLED);
  widget->OnClick(5, 5, 0, widget->GetView());
  widget->OnPointerEnter(5, 5, 0, widget->GetView());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(widget->GetHover());
  widget->SetState(CONTROL_HIDDEN);
  EXPECT_FALSE(widget->GetView()->GetVisible());
}

CAnimatedImage* MakeImage(AnimatedScreen& s, UINT8 kind) {
  auto* image = MakeWidget<CAnimatedImage>(s.page, 0, 0, 40, 40);
  image->SetAnimationPeriod(kind);
  return image;
}

std::vector<UINT16> Frames(AnimatedScreen& s, CAnimatedImage* image, int periods, UINT64 periodMs) {
  std::vector<UINT16> shown = {image->CurrentImageId()};
  for (int i = 0; i < periods; ++i) {
    s.Run(periodMs);
    shown.push_back(image->CurrentImageId());
  }
  return shown;
}

TEST(AnimatedImage, TheFrameSetsRunDownFromTheirFirstIdAndWrap) {
  AnimatedScreen s;
  CAnimatedImage* six = MakeImage(s, PERIOD_SIX_FRAMES);
  six->SetAnimating(true);
  EXPECT_EQ(Frames(s, six, 6, 33), (std::vector<UINT16>{1844, 1843, 1842, 1841, 1840, 1839, 1844}));
  six->SetAnimating(false);

  CAnimatedImage* ten = MakeImage(s, PERIOD_TEN_FRAMES);
  ten->SetAnimating(true);
  const std::vector<UINT16> frames = Frames(s, ten, 10, 33);
  EXPECT_EQ(frames[1], 1853);
  EXPECT_EQ(frames[9], 1845);
  EXPECT_EQ(frames[10], 1854);
  ten->SetAnimationPeriod(6);  // names no period: nothing changes
  EXPECT_EQ(ten->GetAnimation().Duration(), 33u);
  ten->SetAnimationPeriod(PERIOD_SLOW);
  EXPECT_EQ(ten->GetAnimation().Duration(), 500u);
}

TEST(AnimatedImage, AFixedPictureSpinsUnlessToldNotToAndStoppingStandsItUpright) {
  AnimatedScreen s;
  static UINT64 lastPeriod = 0;
  lastPeriod = 0;
  CAnimatedImage* image = MakeImage(s, PERIOD_SIX_FRAMES);
  image->FixedImageId = 1837;
  image->PeriodCallback = [](UINT64 periods) { lastPeriod = periods; };
  image->SetAnimating(true);
  Frames(s, image, 15, 33);
  EXPECT_EQ(image->CurrentImageId(), 1837);
  EXPECT_EQ(image->Angle(), 0) << "15 periods of 24 degrees make a turn";
  s.Run(33);
  EXPECT_EQ(image->Angle(), 24);
  EXPECT_EQ(lastPeriod, 16u);
  const INT32 frame = image->Frame();
  image->SetAnimating(false);
  EXPECT_EQ(image->Angle(), 0);
  EXPECT_EQ(image->Frame(), frame);
  EXPECT_EQ(image->Periods(), 0u);

  image->FixedImageId = 0;
  image->IdleImageId = 1837;  // a still picture whatever the frame
  image->SetAnimating(true);
  EXPECT_EQ(Frames(s, image, 3, 33), (std::vector<UINT16>{1837, 1837, 1837, 1837}));
}

}  // namespace
