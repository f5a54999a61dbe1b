#include "gui/pages/fan_control/fan_programming.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/standins/hardware_monitor.h"
#include "tests/host/gui/pages/fan_fixture.h"

bool operator==(const HWM_WRITE& a, const HWM_WRITE& b) {
  return a.Bank == b.Bank && a.Register == b.Register && a.Value == b.Value;
}
void PrintTo(const HWM_WRITE& w, std::ostream* out) {
  *out << int{w.Bank} << ":" << std::hex << int{w.Register} << "=" << int{w.Value};
}

namespace {

TEST(FanSlope, WholeStepsAndEighthsTruncatedTowardZero) {
  struct Case {
    INT32 Duty, Degrees, Slope;
  } const cases[] = {
      {204, 45, 0x24},   // 4 steps and 4 eighths per degree
      {102, 20, 0x28},   // 5.1: the tenth is below an eighth
      {255, 8, 0xFF},    // 31.875 needs more than seven bits: the caller clamps
      {0, 30, 0},        // a flat curve
      {-30, 10, -0x18},  // a falling one
      {50, 0, 127},      // no temperature rise: the steepest slope, never a division by zero
  };
  for (const Case& c : cases) EXPECT_EQ(FanSlope(c.Duty, c.Degrees), c.Slope) << c.Duty << "/" << c.Degrees;
}

class FanProgramming : public FanFixture {
 protected:
  FanProgramming() {
    InstallHardwareMonitor();
    gHwmRegisterAccess = Door();
    HwmClearWrites();
  }
  static HWM_REGISTER_ACCESS_PROTOCOL* Door() {
    void* door = nullptr;
    gBS->LocateProtocol(&HWM_REGISTER_ACCESS_PROTOCOL_GUID, nullptr, &door);
    return static_cast<HWM_REGISTER_ACCESS_PROTOCOL*>(door);
  }
  static std::vector<HWM_WRITE> Writes() { return {HwmWrites().begin(), HwmWrites().end()}; }
  // Enable bit of the block, then the update bit pulsed, from registers that read 0.
  static std::vector<HWM_WRITE> Strobe(UINT8 block) {
    return {{0, static_cast<UINT8>(0x14 + block), 0x80}, {0, 0x0A, 0x80}, {0, 0x0A, 0x00}};
  }
  static std::vector<HWM_WRITE> Join(std::vector<HWM_WRITE> a, const std::vector<HWM_WRITE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(FanProgramming, PresetCurvesWriteTheirRegistersInOrderAndStrobe) {
  FanProgramThreePointCurve(2, 30, 50, 75, 51, 153);
  // First slope 102/20 = 0x28, second 102/25 = 0x20: the change is -8 in seven bits.
  EXPECT_EQ(Writes(), Join({{2, 0x21, 0},
                            {0, 0x68, 0x80},
                            {0, 0x69, 30},
                            {0, 0x6A, 75},
                            {0, 0x6B, 51},
                            {0, 0x6C, 0x28},
                            {0, 0x6D, 0},
                            {2, 0x20, 50},
                            {2, 0x23, 0},
                            {2, 0x21, 0xF8},
                            {2, 0x25, 0},
                            {2, 0x29, 0}},
                           Strobe(2)));
  HwmClearWrites();
  FanProgramTwoPointCurve(1, 30, 75, 51);
  EXPECT_EQ(Writes(), Join({{0, 0x60, 0x80},
                            {0, 0x61, 30},
                            {0, 0x62, 75},
                            {0, 0x63, 51},
                            {0, 0x64, 0x24},
                            {0, 0x65, 0},
                            {2, 0x11, 0},
                            {2, 0x15, 0},
                            {2, 0x19, 0}},
                           Strobe(1)));
}

TEST_F(FanProgramming, FullSpeedWritesNoStrobe) {
  FanProgramFullSpeed(1);
  EXPECT_EQ(Writes(),
            (std::vector<HWM_WRITE>{{0, 0x60, 0x80}, {0, 0x63, 0xFF}, {2, 0x11, 0}, {2, 0x15, 0}, {2, 0x19, 0}}));
  EXPECT_EQ(HwmFanDuty(1, 20), 255u);
}

TEST_F(FanProgramming, ManualCurveSlopes) {
  struct Case {
    const char* What;
    UINT8 D3, T3, D2, T2, D1, T1;
    UINT8 Slope, Change;
  } const cases[] = {
      // 60/20 = 3.0, then 95/15 = 6.33: a bend up by 26 eighths.
      {"bends up", 255, 75, 160, 60, 100, 40, 0x18, 0x80 | 26},
      // 100/10 is steeper than 10/25: one straight segment 110/35 = 3.14, no change.
      {"would bend down", 210, 75, 200, 50, 100, 40, 0x19, 0x80},
      // Equal temperatures: 127 for that segment, so it bends down and runs straight 155/25.
      {"no width", 255, 75, 150, 50, 100, 50, 0x31, 0x80},
      // 128 and 127 steps in one degree are clamped to 127 before they are narrowed to a
      // byte; narrowed first they would wrap to 0x00 and 0xF8.
      {"too steep", 255, 42, 128, 41, 0, 40, 127, 0x80},
  };
  for (const Case& c : cases) {
    HwmClearWrites();
    FanProgramManualCurve(1, c.D3, c.T3, c.D2, c.T2, c.D1, c.T1);
    const std::vector<HWM_WRITE> writes = Writes();
    ASSERT_EQ(writes.size(), 13u) << c.What;
    EXPECT_EQ(writes[4], (HWM_WRITE{0, 0x64, c.Slope})) << c.What;
    EXPECT_EQ(writes[7], (HWM_WRITE{2, 0x11, c.Change})) << c.What;
    EXPECT_EQ(writes[1], (HWM_WRITE{0, 0x61, c.T1})) << c.What;
    EXPECT_EQ(writes[2], (HWM_WRITE{0, 0x62, c.T3})) << c.What;
  }
}

TEST_F(FanProgramming, ManualCurveKeepsTheSlopeRegistersTopBit) {
  gHwmRegisterAccess->WriteRegister(0, 0x64, 0x80);
  HwmClearWrites();
  FanProgramManualCurve(1, 255, 75, 160, 60, 100, 40);
  EXPECT_EQ(Writes()[4], (HWM_WRITE{0, 0x64, 0x80 | 0x18}));
}

TEST_F(FanProgramming, ProfileDispatchPicksTheCurveOfTheKind) {
  FAN_PROFILE_SET set = {};
  set.ControlMode = 0;
  set.Curves[kCurveSilent] = {{35, 50, 65, 75, 80}, {51, 102, 153, 204, 255}};
  set.Curves[kCurveManual] = {{0, 40, 60, 75, 75}, {51, 100, 160, 255, 255}};
  FanApplyProfileCpu(set, kProfileSilent);
  EXPECT_EQ(HwmRegister(0, 0x61), 35);
  EXPECT_EQ(HwmRegister(0, 0x62), 65);
  EXPECT_EQ(HwmRegister(2, 0x10), 50);

  set.ControlMode = 1;  // two points: start and full-speed temperature only
  FanApplyProfileChassis(set, kProfileSilent, 0);
  EXPECT_EQ(HwmRegister(0, 0x69), 35);
  EXPECT_EQ(HwmRegister(0, 0x6A), 50);

  // A manual curve with fan stop holds the chassis fan off below its second temperature.
  FanApplyProfileChassis(set, kProfileManual, 1);
  EXPECT_EQ(Writes().back(), (HWM_WRITE{0, 0x68, 40}));
  EXPECT_EQ(HwmFanDuty(2, 39), 0u);
  FanApplyProfileCpu(set, kProfileManual);
  EXPECT_EQ(Writes().back(), (HWM_WRITE{0, 0x60, 0x80}));

  HwmClearWrites();
  FanApplyProfileCpu(set, 7);
  EXPECT_TRUE(Writes().empty());
}

}  // namespace
