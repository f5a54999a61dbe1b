#include "gui/pages/fan_control/fan_settings.h"

#include <gtest/gtest.h>

#include "gui/pages/fan_control/fan_programming.h"
#include "tests/host/gui/pages/fan_fixture.h"

namespace {

constexpr UINT32 kNv = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

TEST(FanClampManualCurve, KeepsTheCurveRisingBelowTheTop) {
  struct Case {
    FAN_CURVE Curve;
    UINT32 First;
    INT32 Expected[5];
  } const cases[] = {
      {{{40, 20, 90, 80, 100}, {}}, 0, {0, 20, 70, 75, 75}},
      {{{40, 70, 72, 80, 100}, {}}, 0, {0, 65, 70, 75, 75}},
      {{{0, 0, 0, 0, 0}, {}}, 30, {30, 30, 35, 40, 45}},
      // A temperature below zero compares as a huge one and is brought under the top.
      {{{0, 30, 50, -1, 60}, {}}, 0, {0, 30, 50, 60, 60}},
  };
  for (const Case& c : cases) {
    FAN_CURVE curve = c.Curve;
    FanClampManualCurve(curve, kManualCurveTopTemperature, c.First);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(curve.Temperature[i], c.Expected[i]) << "point " << i;
  }
}

class FanSettings : public FanFixture {};

TEST_F(FanSettings, LoadBuildsPresetAndManualCurvesFromTheVariables) {
  UINT8* a = Aerio();
  a[0] = kAerioPwm;
  a[1] = kProfileManual;
  a[11] = 40, a[7] = 55, a[5] = 90;  // point 3 above the top temperature
  a[13] = 30, a[9] = 60, a[6] = 80;
  ASSERT_EQ(FanLoadSettings(), EFI_SUCCESS);
  const FAN_PROFILE_SET& cpu = FanWorkingSet(kFanKeyCpu);
  EXPECT_EQ(cpu.FanKey, kFanKeyCpu);
  EXPECT_EQ(cpu.ProfileKind, kProfileManual);
  EXPECT_EQ(cpu.ControlMode, kControlUnchosen);
  EXPECT_EQ(cpu.DefaultDuty, 51u);
  EXPECT_EQ(cpu.Curves[kCurveStandard].Temperature[1], 45);
  EXPECT_EQ(cpu.Curves[kCurveStandard].Duty[4], 255);
  EXPECT_EQ(cpu.Curves[kCurveTurbo].Temperature[1], 40);
  EXPECT_EQ(cpu.Curves[kCurveSilent].Temperature[1], 50);
  EXPECT_EQ(cpu.Curves[kCurveFullSpeed].Duty[0], 255);
  const FAN_CURVE& manual = cpu.Curves[kCurveManual];
  EXPECT_EQ(std::vector<INT32>(manual.Temperature, manual.Temperature + 5), (std::vector<INT32>{0, 40, 55, 75, 75}));
  EXPECT_EQ(std::vector<INT32>(manual.Duty, manual.Duty + 5), (std::vector<INT32>{51, 77, 153, 204, 255}));
}

TEST_F(FanSettings, OutputTypeAndCalibrationChooseTheSetAndItsLowerLimit) {
  struct Case {
    const char* What;
    UINT8 Control;
    bool DcHeader;  // SetupHWMFeatures says the header has a DC fan
    UINT32 Flag;    // FanCalibrateFlag of the CPU fan
    UINT32 Mode, DefaultDuty, Kind;
  } const cases[] = {
      {"DC chosen, calibrated in DC", kAerioDc, false, 1, kControlTwoPoint, 77, 0},
      {"DC chosen, calibrated in PWM", kAerioDc, false, 2, kControlTwoPoint, 153, 0},
      {"automatic on a DC header", kAerioAutomatic, true, 0, kControlTwoPoint, 153, 0},
      {"PWM, calibrated in PWM", kAerioPwm, true, 2, kControlThreePoint, 77, 0},
      {"full speed ignores the stored kind", kAerioFullSpeed, false, 0, kControlThreePoint, 51, kProfileFullSpeed},
  };
  for (const Case& c : cases) {
    Aerio()[0] = c.Control;
    Aerio()[1] = 0;
    const UINT8 features[7] = {c.DcHeader, 0, 0, 0, 0, 0, 0};
    platform_.Variables().Preset(u"SetupHWMFeatures", SETUP_VARIABLE_GUID, kNv, {features, features + 7});
    platform_.Variables().Preset(u"FanCalibrateData", FAN_CALIBRATE_DATA_GUID, kNv, {30, 40});
    const UINT32 flags[2] = {c.Flag, 0};
    platform_.Variables().PresetValue(u"FanCalibrateFlag", SETUP_VARIABLE_GUID, kNv, flags);
    FanLoadSettings();
    const FAN_PROFILE_SET& cpu = FanWorkingSet(kFanKeyCpu);
    EXPECT_EQ(cpu.DefaultDuty, c.DefaultDuty) << c.What;
    EXPECT_EQ(cpu.ProfileKind, c.Kind) << c.What;
    EXPECT_EQ(cpu.Curves[kCurveStandard].Temperature[0], 30) << c.What;
    EXPECT_EQ(cpu.DefaultDuty, FanStaticSet(kFanKeyCpu, c.Mode).DefaultDuty) << c.What;
    EXPECT_EQ(cpu.Curves[kCurveManual].Duty[0], static_cast<INT32>(c.DefaultDuty)) << c.What;
  }
}

TEST_F(FanSettings, ShortOrMissingVariablesCountAsAbsent) {
  Aerio()[0] = kAerioPwm;
  Cache(kAerio, std::vector<UINT8>(20, kAerioPwm));  // too short for the chassis fan's bytes
  FanLoadSettings();
  EXPECT_EQ(FanWorkingSet(kFanKeyCpu).ProfileKind, kProfileFullSpeed);
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).ProfileKind, kProfileFullSpeed);
  EXPECT_EQ(FanSetProfile(kFanKeyCpu, kProfileStandard, {}, kControlThreePoint, 0), EFI_NOT_FOUND);
}

TEST_F(FanSettings, UnknownFansAndKindsChangeNothing) {
  FanLoadSettings();
  const std::vector<UINT8> before(Aerio(), Aerio() + 36);
  EXPECT_EQ(FanSetProfile(kFanKeyCpu, 5, {}, kControlThreePoint, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(FanSetProfile(16, kProfileStandard, {}, kControlThreePoint, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(std::vector<UINT8>(Aerio(), Aerio() + 36), before);
  EXPECT_EQ(FanWorkingSet(kFanKeyCpu).ProfileKind, kProfileFullSpeed);
}

TEST_F(FanSettings, EachLoadPublishesTheWorkingSetsOnANewHandle) {
  FanLoadSettings();
  FanLoadSettings();
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  ASSERT_EQ(gBS->LocateHandleBuffer(ByProtocol, &FAN_SETTINGS_PROTOCOL_GUID, nullptr, &count, &handles), EFI_SUCCESS);
  EXPECT_EQ(count, 2u);
  void* interface = nullptr;
  gBS->HandleProtocol(handles[1], &FAN_SETTINGS_PROTOCOL_GUID, &interface);
  EXPECT_EQ(interface, &gFanWorkingSets);
  gBS->FreePool(handles);
}

TEST_F(FanSettings, SetProfileRecordsTheChoiceAndProgramsTheFan) {
  InstallHardwareMonitor();
  FanLoadSettings();
  UINT8* a = Aerio();
  a[19] = kProfileTurbo;
  FanSetProfile(kFanKeyChassis, kProfileFullSpeed, {}, kControlTwoPoint, 0);
  EXPECT_EQ(a[18], kAerioFullSpeed);
  EXPECT_EQ(a[19], kProfileTurbo);
  EXPECT_EQ(HwmRegister(0, 0x6B), 0xFF);

  // A manual curve on the DC output: the two-point bytes, fan stop, and the duties as percent
  // with the first raised to the lower limit and a last one under the limit read as 100.
  const FAN_CURVE curve = {{0, 45, 60, 80, 75}, {0, 100, 180, 120, 255}};
  FanWorkingSet(kFanKeyChassis).DefaultDuty = 153;
  FanSetProfile(kFanKeyChassis, kProfileManual, curve, kControlTwoPoint, 1);
  EXPECT_EQ(a[18], kAerioDc);
  EXPECT_EQ(a[19], kProfileManual);
  EXPECT_EQ(a[30], 45);
  EXPECT_EQ(a[26], 60);
  EXPECT_EQ(a[23], 75);
  EXPECT_EQ(a[32], 60);
  EXPECT_EQ(a[28], 71);
  EXPECT_EQ(a[24], 100);
  EXPECT_EQ(a[33], 1);
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).FanStopOn, 1);
  EXPECT_EQ(HwmRegister(0, 0x68), 45);  // off below the second temperature
  EXPECT_EQ(HwmRegister(0, 0x69), 45);

  // The CPU fan's unchosen output becomes PWM at its first choice.
  FanSetProfile(kFanKeyCpu, kProfileSilent, {}, kControlUnchosen, 0);
  EXPECT_EQ(a[0], kAerioPwm);
  EXPECT_EQ(a[1], kProfileSilent);
  EXPECT_EQ(FanStaticSet(kFanKeyCpu, kControlThreePoint).ControlMode, kControlThreePoint);
  EXPECT_EQ(HwmRegister(0, 0x61), 35);  // the silent curve starts 5 degrees later
}

TEST_F(FanSettings, WithoutTheHardwareMonitorTheChoiceIsStillRecorded) {
  FanLoadSettings();
  EXPECT_EQ(FanSetProfile(kFanKeyCpu, kProfileTurbo, {}, kControlThreePoint, 0), EFI_SUCCESS);
  EXPECT_EQ(gHwmRegisterAccess, nullptr);
  EXPECT_EQ(Aerio()[0], kAerioPwm);
  EXPECT_EQ(Aerio()[1], kProfileTurbo);
}

TEST_F(FanSettings, ChassisOutputTypeSwitchesTheHeader) {
  FanLoadSettings();
  platform_.Hardware().SetMmio32(0xFEC30000, 0x1);
  platform_.Hardware().SetMmio32(0xFEC30008, 0xF);
  FanSelectProfileSet(kFanKeyChassis, kControlTwoPoint);
  EXPECT_EQ(platform_.Hardware().Mmio32(0xFEC30000), 0x9u);
  EXPECT_EQ(platform_.Hardware().Mmio32(0xFEC30008), 0x7u);
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).ControlMode, kControlTwoPoint);
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).FanStopSupported, 1);
  FanSelectProfileSet(kFanKeyChassis, kControlThreePoint);
  EXPECT_EQ(platform_.Hardware().Mmio32(0xFEC30000), 0x1u);
  EXPECT_EQ(FanWorkingSet(kFanKeyChassis).ControlMode, kControlThreePoint);
}

}  // namespace
