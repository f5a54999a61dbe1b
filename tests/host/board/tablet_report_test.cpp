// The tablet's reports: short reports refused, positions scaled to the range the front end set,
// and wheel steps reported one at a time with the buttons in between.
#include "board/usb_tablet/tablet_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "uefi/platform/console_ready.h"

namespace {

TEST(TabletReport, ParsesTheFixedFieldsAndAnOptionalWheel) {
  // One byte of buttons, X and Y with the low byte first, then a signed wheel: FF 7F reads as
  // 0x7FFF and the last FF as -1.
  const std::vector<UINT8> full = {0x01, 0xFF, 0x7F, 0x00, 0x40, 0xFF};
  const auto report = ParseTabletReport(full);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->Buttons, TabletButton::Left);
  EXPECT_EQ(report->X, 0x7FFF);
  EXPECT_EQ(report->Y, 0x4000);
  EXPECT_EQ(report->Wheel, -1);
  // Five bytes are enough, and a missing wheel counts as no movement. Four bytes, as tried below,
  // end in the middle of Y.
  const std::vector<UINT8> noWheel(full.begin(), full.begin() + 5);
  EXPECT_EQ(ParseTabletReport(noWheel)->Wheel, 0);
  const std::vector<UINT8> cut(full.begin(), full.begin() + 4);
  EXPECT_FALSE(ParseTabletReport(cut).has_value());
}

TEST(TabletReport, PositionsSpanTheRangeAndButtonsMapToStateCodes) {
  TabletState state;
  // The upper ends are exclusive, so the last reachable position is 1023, 767.
  state.SetRange(0, 0, 1024, 768);
  struct Case {
    TABLET_REPORT report;
    INT32 x, y;
    UINT32 code;
  };
  // Full scale is 0x7FFF and larger values stop at the edge, as 0xFFFF does. In between the result
  // is cut: 0x4000 * 767 / 0x7FFF gives 383. With several buttons down, left takes precedence over
  // middle.
  for (const Case& c : {Case{{0, 0, 0, 0}, 0, 0, POINTER_CODE_NONE},
                        Case{{TabletButton::Left, 0x7FFF, 0x7FFF, 0}, 1023, 767, POINTER_CODE_PRIMARY},
                        Case{{TabletButton::Right, 0xFFFF, 0x4000, 0}, 1023, 383, POINTER_CODE_SECONDARY},
                        Case{{TabletButton::Middle | TabletButton::Left, 0, 0, 0}, 0, 0, POINTER_CODE_PRIMARY},
                        Case{{TabletButton::Middle, 0, 0, 0}, 0, 0, POINTER_CODE_AUX}}) {
    state.Apply(c.report);
    EXPECT_EQ(state.X(), c.x);
    EXPECT_EQ(state.Y(), c.y);
    EXPECT_EQ(state.TakeCode(), c.code);
  }
}

TEST(TabletReport, WheelStepsComeOneAtATimeWithTheButtonsBetween) {
  TabletState state;
  // Wheel movement adds up across reports: 2 - 3 leaves -1. The left button is released by the
  // second report before any code is taken, so it never shows.
  state.Apply(TABLET_REPORT{TabletButton::Left, 0, 0, 2});
  state.Apply(TABLET_REPORT{0, 0, 0, -3});  // one step down is left
  std::vector<UINT32> codes;
  for (int i = 0; i < 4; ++i) codes.push_back(state.TakeCode());
  EXPECT_EQ(codes,
            (std::vector<UINT32>{POINTER_CODE_WHEEL_DOWN, POINTER_CODE_NONE, POINTER_CODE_NONE, POINTER_CODE_NONE}));
  state.Apply(TABLET_REPORT{0, 0, 0, 2});
  codes.clear();
  // Each step is followed by one code for the buttons, here none, so two steps are spread over the
  // first four calls.
  for (int i = 0; i < 5; ++i) codes.push_back(state.TakeCode());
  EXPECT_EQ(codes, (std::vector<UINT32>{POINTER_CODE_WHEEL_UP, POINTER_CODE_NONE, POINTER_CODE_WHEEL_UP,
                                        POINTER_CODE_NONE, POINTER_CODE_NONE}));
  // A long burst is capped rather than scrolling on for ever.
  state.Apply(TABLET_REPORT{0, 0, 0, 127});
  int steps = 0;
  // Steps come on every other call, so 100 calls could show 50 of them; the 8 counted are the cap
  // and not the end of the loop.
  for (int i = 0; i < 100; ++i) steps += state.TakeCode() == POINTER_CODE_WHEEL_UP;
  EXPECT_EQ(steps, 8);
}

}  // namespace
