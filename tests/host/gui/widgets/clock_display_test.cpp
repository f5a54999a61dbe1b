// The clock display: date, time and weekday from the real-time clock, the refresh past
// midnight, a clock that cannot be read, and what activates it.
#include "gui/widgets/clock_display.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/toolkit/view_timer.h"
#include "gui/widgets/text_button.h"
#include "runtime/efi_globals.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

// The tests build a clock display over a preset real-time clock, drive it by direct calls, and
// compare label texts, view positions and a shared activation count. ClockScreen zeroes that count
// and sets the clock before it makes the widget, so each test starts at 23:59:58 with no
// activations. Tests that move the time call Refresh before they read the labels again.
int gActivations = 0;

void Count(void* binding, WIDGET_EVENT* event, void* parameter) {
  (void)binding, (void)parameter;
  // The comparison adds 1 for code 9 and 0 for other codes, so the count shows which events got
  // through as activations.
  gActivations += event->Code == 9;
}

// Has the signature of GetTime so that it can stand in the runtime table; it fails without writing
// to the time.
EFI_STATUS EFIAPI BrokenClock(EFI_TIME*, EFI_TIME_CAPABILITIES*) { return EFI_DEVICE_ERROR; }

std::u16string Shown(const CTextElement* label) { return std::u16string(label->Text, label->TextLength); }

struct ClockScreen : WidgetScreen {
  CClockDisplay* clock;
  ClockScreen() {
    gActivations = 0;
    // Two seconds before a new year, so one short advance changes day, month, year and weekday
    // together.
    EFI_TIME time = {2023, 12, 31, 23, 59, 58, 0, 0, 0, 0, 0};
    gRT->SetTime(&time);
    clock = MakeWidget<CClockDisplay>(page, 0, 0, 170, 36);
    clock->ApplyAttributes(nullptr);
    clock->SetCallback(Count);
    clock->SetBindingData(this);
  }
  void Expect(const char16_t* date, const char16_t* time, const char16_t* weekday) const {
    EXPECT_EQ(Shown(clock->GetDateLabel()), date);
    EXPECT_EQ(Shown(clock->GetTimeLabel()), time);
    EXPECT_EQ(Shown(clock->GetWeekdayLabel()), weekday);
  }
};

TEST(ClockDisplay, ShowsTheClockWithoutSecondsAndFollowsItPastMidnight) {
  ClockScreen s;
  s.Expect(u"12/31/2023", u"23:59", u"Sunday");
  EXPECT_NE(s.clock->GetTimerHandle() & kCallbackTimerHandleBit, 0u);
  // Three seconds in nanoseconds: 23:59:58 becomes 00:00:01, shown as 00:00. The ull suffix keeps
  // the product from overflowing an int.
  s.platform.AdvanceTime(3ull * 1000 * 1000 * 1000);
  s.clock->Refresh();
  s.Expect(u"01/01/2024", u"00:00", u"Monday");
}

TEST(ClockDisplay, AClockThatCannotBeReadKeepsTheLastTexts) {
  ClockScreen s;
  const auto working = gRT->GetTime;
  gRT->GetTime = BrokenClock;
  s.platform.AdvanceTime(3ull * 1000 * 1000 * 1000);
  s.clock->Refresh();
  // The runtime table is global, so the working entry goes back before the screen is torn down.
  gRT->GetTime = working;
  s.Expect(u"12/31/2023", u"23:59", u"Sunday");
}

TEST(ClockDisplay, ActivationNeedsACallbackBindingDataAndAFocusableView) {
  ClockScreen s;
  s.clock->OnClick(10, 10, 0, s.clock->GetView());
  EXPECT_TRUE(s.clock->OnAction(9));
  EXPECT_EQ(gActivations, 2);
  // The button's pointer notices are not activations; its other events are.
  WIDGET_EVENT enter = {28}, leave = {29}, press = {9};
  CClockDisplay::OnButtonEvent(s.clock, &enter, nullptr);
  CClockDisplay::OnButtonEvent(s.clock, &leave, nullptr);
  EXPECT_EQ(gActivations, 2);
  CClockDisplay::OnButtonEvent(s.clock, &press, nullptr);
  EXPECT_EQ(gActivations, 3);

  // One condition is taken away at a time and the previous one restored first, so a count above 3
  // points at a single condition.
  s.clock->SetBindingData(NoBindingData());
  s.clock->Activate();
  s.clock->SetBindingData(&s);
  s.clock->GetView()->SetFocusable(false);
  s.clock->Activate();
  s.clock->GetView()->SetFocusable(true);
  s.clock->SetState(CONTROL_DISABLED);
  s.clock->OnClick(10, 10, 0, s.clock->GetView());
  EXPECT_EQ(gActivations, 3);
  EXPECT_EQ(s.clock->GetButton()->GetState(), CONTROL_DISABLED);
  s.clock->SetState(CONTROL_HIDDEN);
  EXPECT_FALSE(s.clock->GetView()->GetVisible());
}

TEST(ClockDisplay, TheFaceIsLaidOutInTwoColumns) {
  ClockScreen s;
  const CViewElement* date = s.clock->GetDateLabel()->GetView();
  const CViewElement* time = s.clock->GetTimeLabel()->GetView();
  const CViewElement* weekday = s.clock->GetWeekdayLabel()->GetView();
  EXPECT_EQ(date->GetX(), 0);
  // Integer division throughout: 9 - 7 + 4 puts the date at 6, and 9 + 18 - 7 puts the weekday at
  // 20.
  EXPECT_EQ(date->GetY(), 36 / 4 - 15 / 2 + 4);
  EXPECT_EQ(weekday->GetY(), 36 / 4 + 36 / 2 - 15 / 2);
  EXPECT_EQ(time->GetX(), 70);
  EXPECT_EQ(time->GetY(), 36 / 2 - 36 / 2 - 2);
  EXPECT_EQ(s.clock->GetButton()->GetView()->GetX(), 152);
}

}  // namespace
