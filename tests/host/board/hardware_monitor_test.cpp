#include "board/standins/hardware_monitor.h"

#include <gtest/gtest.h>

#include "board/standins/board_sensors.h"
#include "gui/pages/board_info/board_info.h"
#include "gui/pages/fan_control/fan_programming.h"
#include "tests/host/gui/pages/fan_fixture.h"

namespace {

constexpr UINT32 kNv = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

class BoardHardwareMonitor : public FanFixture {
 protected:
  BoardHardwareMonitor() {
    InstallHardwareMonitor();
    InstallBoardSensors();
  }
  void Pin(const BOARD_SENSORS_OVERRIDE& pinned) {
    platform_.Variables().PresetValue(u"BoardSensors", BOARD_SENSORS_VARIABLE_GUID, kNv, pinned);
  }
  // Starts from zero and ignores the status, so a key that writes nothing reads as 0.
  static UINT64 Value(INT32 key) {
    UINT64 value = 0;
    BoardGetInfoValue(key, &value);
    return value;
  }
};

TEST_F(BoardHardwareMonitor, CalibrationMovesTheLowerLimits) {
  FanLoadSettings();
  // The CPU header has a PWM fan, the chassis header a DC one; neither is calibrated yet.
  EXPECT_EQ(FanWorkingSet(kFanKeyCpu).DefaultDuty, 51u);
  // Duties are steps out of 255: 153 is 60 percent, and the 51 above is 20 percent.
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).DefaultDuty, 153u);
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).ControlMode, kControlTwoPoint);
  const UINT8 before = HwmRegister(0, 0x63);

  EFI_HANDLE request = nullptr;
  // Installing this protocol sets off the calibration, which has finished when the call returns:
  // the next lines read its result without any further step.
  ASSERT_EQ(gBS->InstallProtocolInterface(&request, &FAN_PAGE_NOTIFY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, nullptr),
            EFI_SUCCESS);
  const auto data = platform_.Variables().Find(u"FanCalibrateData", FAN_CALIBRATE_DATA_GUID);
  ASSERT_TRUE(data);
  // One byte per fan, in percent: the reload below gives 24 to the CPU fan and 31 to the chassis
  // fan.
  EXPECT_EQ(data->Data, (std::vector<UINT8>{24, 31}));
  EXPECT_EQ(HwmRegister(0, 0x63), before);  // the fan's own curve is put back

  // The working sets still hold the uncalibrated defaults until the settings are loaded again.
  FanLoadSettings();
  EXPECT_EQ(FanWorkingSet(kFanKeyCpu).DefaultDuty, FanDutyFromPercent(24));
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).DefaultDuty, FanDutyFromPercent(31));
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).Curves[kCurveManual].Duty[0], static_cast<INT32>(FanDutyFromPercent(31)));
}

TEST_F(BoardHardwareMonitor, FanSpeedsFollowTheProgrammedCurve) {
  // Temperatures are pinned in tenths of a degree, so 500 means 50 degrees.
  Pin({.CpuTemperatureTenths = 500, .BoardTemperatureTenths = 400});
  FanLoadSettings();
  FanSetProfile(kFanKeyCpu, kProfileFullSpeed, {}, kControlThreePoint, 0);
  EXPECT_EQ(Value(14), 2400u);
  // Two points from 40 to 60 degrees starting at 60 percent: 5 steps a degree (5.1 cut).
  const FAN_CURVE flat = {{40, 60, 75, 75, 75}, {153, 153, 255, 255, 255}};
  FAN_PROFILE_SET& set = FanStaticSet(kFanKeyCpu, kControlTwoPoint);
  set.Curves[kCurveStandard] = flat;
  FanSetProfile(kFanKeyCpu, kProfileStandard, {}, kControlTwoPoint, 0);
  // At 50 degrees the curve is 10 degrees past its first point: 153 + 10 * 5 = 203.
  EXPECT_EQ(HwmFanDuty(1, 50), 153u + 50u);
  // Speed is proportional to duty, in whole numbers: 2400 * 203 / 255 gives 1910.
  EXPECT_EQ(Value(14), 2400u * 203 / 255);
  // Below its stall duty the fan stands, and the dashboard says so.
  const FAN_CURVE low = {{60, 70, 75, 75, 75}, {20, 20, 255, 255, 255}};
  // The pinned 50 degrees lies under the first point at 60, where the curve asks for just 20 of
  // 255.
  set.Curves[kCurveStandard] = low;
  FanSetProfile(kFanKeyCpu, kProfileStandard, {}, kControlTwoPoint, 0);
  EXPECT_EQ(Value(14), 0u);
}

TEST_F(BoardHardwareMonitor, ReadingsDriftUnlessPinned) {
  const UINT64 first = Value(4);
  EXPECT_GE(first, 40u);
  EXPECT_LE(first, 50u);
  bool moved = false;
  // A single step might leave the rounded reading unchanged, so up to 30 seconds are tried,
  // stopping at the first change.
  for (int second = 0; second < 30 && !moved; ++second) {
    platform_.AdvanceTime(1000000000ull);
    moved = Value(4) != first;
  }
  EXPECT_TRUE(moved);

  Pin({.CpuTemperatureTenths = 853, .Rail3V3Millivolts = 2900});
  // 85.3 degrees is cut to whole degrees.
  EXPECT_EQ(Value(4), 85u);
  EXPECT_EQ(Value(13), 2900u);
  EXPECT_GT(Value(12), 4500u);  // the others keep drifting around their nominal value
  EXPECT_LT(Value(12), 5500u);
}

}  // namespace
