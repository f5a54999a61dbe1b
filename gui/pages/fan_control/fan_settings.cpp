#include "gui/pages/fan_control/fan_settings.h"

#include <algorithm>
#include <cstring>

#include "boot/secure_boot/setup_hooks.h"
#include "core/variables/variable_by_name.h"
#include "gui/pages/board_info/board_info.h"
#include "gui/pages/fan_control/fan_programming.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"

FAN_SETTINGS_PROTOCOL gFanWorkingSets = {};

namespace {

// Byte map of "AerioConfig": the standard curves (5 temperatures, 4 duties; the fifth duty is
// always full), then the turbo offsets (subtracted) and the silent offsets (added).
struct AerioConfigLayout {
  static constexpr UINTN kCpuThreePoint = 0;
  static constexpr UINTN kCpuTwoPoint = 9;
  static constexpr UINTN kChassisThreePoint = 18;
  static constexpr UINTN kChassisTwoPoint = 27;
  static constexpr UINTN kTurboThreePoint = 36;
  static constexpr UINTN kTurboTwoPoint = 41;
  static constexpr UINTN kSilentThreePoint = 46;
  static constexpr UINTN kSilentTwoPoint = 51;
  static constexpr UINTN kSize = 56;
};

constexpr UINTN kHwmFeaturesSize = 7;
constexpr UINTN kHwmCpuFanIsDc = 0;
constexpr UINTN kHwmChassisFanIsDc = 2;
enum CalibrationFlag : UINT32 { kCalibratedDc = 1, kCalibratedPwm = 2 };

constexpr INT32 kFullDuty = 255;
constexpr UINT32 kDefaultDutyThreePoint = 51;
constexpr UINT32 kDefaultDutyTwoPoint = 153;
constexpr UINT32 kTemperatureStep = 5;
constexpr UINT32 kPercentMax = 100;
constexpr FAN_CURVE kFullSpeedCurve = {{0, 100, 100, 100, 100}, {255, 255, 255, 255, 255}};

// The chassis header's output type is switched by bit 3 of two board registers.
constexpr UINT64 kChassisOutputSelect = 0xFEC30000;
constexpr UINT64 kChassisOutputDrive = 0xFEC30008;
constexpr UINT32 kChassisOutputBit = 1u << 3;

FAN_PROFILE_SET gStaticSets[2][2];  // [fan][three-point, two-point]

UINTN FanIndex(UINT32 fanKey) { return fanKey == kFanKeyChassis ? 1 : 0; }

struct FanInputs {
  UINT8 Aerio[AerioLayout::kMinimumSize] = {};
  UINT8 Config[AerioConfigLayout::kSize] = {};
  UINT8 Hwm[kHwmFeaturesSize] = {};
  bool HwmRead = false;
  UINT8 Calibration[2] = {};
  bool CalibrationRead = false;
  UINT32 CalibrationFlags[2] = {};
};

bool ReadStored(const CHAR16* name, const EFI_GUID& guid, void* out, UINTN size) {
  UINTN got = size;
  return gRT->GetVariable(const_cast<CHAR16*>(name), const_cast<EFI_GUID*>(&guid), nullptr, &got, out) == EFI_SUCCESS &&
         got == size;
}

// A cached variable shorter than what is read of it counts as absent.
UINT8* CachedBytes(const CHAR16* name, UINTN minimumSize) {
  void* buffer = nullptr;
  UINTN size = 0;
  if (GetVariableByName(name, &SETUP_VARIABLE_GUID, &buffer, &size) != EFI_SUCCESS || !buffer || size < minimumSize)
    return nullptr;
  return static_cast<UINT8*>(buffer);
}

// Without the fan variables the fans run at full speed: the one choice that is always safe.
FanInputs ReadInputs() {
  FanInputs in;
  if (const UINT8* aerio = CachedBytes(u"Aerio", AerioLayout::kMinimumSize)) {
    std::memcpy(in.Aerio, aerio, sizeof(in.Aerio));
  } else {
    DebugPrint(DebugLevel::Warn, "fan: no fan-control variable, fans at full speed\n");
  }
  if (const UINT8* config = CachedBytes(u"AerioConfig", AerioConfigLayout::kSize))
    std::memcpy(in.Config, config, sizeof(in.Config));
  in.HwmRead = ReadStored(u"SetupHWMFeatures", SETUP_VARIABLE_GUID, in.Hwm, sizeof(in.Hwm));
  in.CalibrationRead = ReadStored(u"FanCalibrateData", FAN_CALIBRATE_DATA_GUID, in.Calibration, sizeof(in.Calibration));
  if (!ReadStored(u"FanCalibrateFlag", SETUP_VARIABLE_GUID, in.CalibrationFlags, sizeof(in.CalibrationFlags)))
    std::memset(in.CalibrationFlags, 0, sizeof(in.CalibrationFlags));
  return in;
}

void ResetStaticSet(FAN_PROFILE_SET& set, UINT32 fanKey, UINT32 mode) {
  set = {};
  set.FanKey = fanKey;
  set.ControlMode = mode;
  set.FanStopSupported = fanKey == kFanKeyChassis && mode == kControlTwoPoint;
  set.Curves[kCurveFullSpeed] = kFullSpeedCurve;
  set.DefaultDuty = mode == kControlTwoPoint ? kDefaultDutyTwoPoint : kDefaultDutyThreePoint;
}

// The standard curve of a set and the turbo and silent curves offset from it.
void BuildPresetCurves(FAN_PROFILE_SET& set, const UINT8* config, UINTN standard, UINTN turbo, UINTN silent) {
  FAN_CURVE& base = set.Curves[kCurveStandard];
  for (int i = 0; i < 5; ++i) base.Temperature[i] = config[standard + i];
  for (int i = 0; i < 4; ++i) base.Duty[i] = config[standard + 5 + i];
  base.Duty[4] = kFullDuty;
  set.Curves[kCurveTurbo] = base;
  set.Curves[kCurveSilent] = base;
  for (int i = 0; i < 5; ++i) {
    set.Curves[kCurveTurbo].Temperature[i] -= config[turbo + i];
    set.Curves[kCurveSilent].Temperature[i] += config[silent + i];
  }
}

// The manual curve from the fan's bytes: x is the fan's base, w 0 for three-point, 1 for two-point.
void BuildManualCurve(FAN_PROFILE_SET& set, const UINT8* aerio, UINTN x, UINTN w) {
  using A = AerioLayout;
  FAN_CURVE& manual = set.Curves[kCurveManual];
  manual.Temperature[0] = static_cast<INT32>(set.ManualFirstTemperature);
  manual.Temperature[1] = aerio[x + A::kPoint1Temperature + w];
  manual.Temperature[2] = aerio[x + A::kPoint2Temperature + w];
  manual.Temperature[3] = aerio[x + A::kPoint3Temperature];
  manual.Temperature[4] = kManualCurveTopTemperature;
  manual.Duty[0] = static_cast<INT32>(set.DefaultDuty);
  manual.Duty[1] = static_cast<INT32>(FanDutyFromPercent(aerio[x + A::kPoint1Duty + w]));
  manual.Duty[2] = static_cast<INT32>(FanDutyFromPercent(aerio[x + A::kPoint2Duty + w]));
  manual.Duty[3] = static_cast<INT32>(FanDutyFromPercent(aerio[x + A::kPoint3Duty]));
  manual.Duty[4] = kFullDuty;
}

void LoadFan(const FanInputs& in, UINT32 fanKey) {
  using A = AerioLayout;
  using C = AerioConfigLayout;
  const UINTN fan = FanIndex(fanKey);
  const UINTN x = fan * A::kFanStride;
  const UINT8 control = in.Aerio[x + A::kControl];
  const UINTN dcFeature = fan == 0 ? kHwmCpuFanIsDc : kHwmChassisFanIsDc;
  const bool twoPoint = control == kAerioDc || ((control == kAerioFullSpeed || control == kAerioAutomatic) &&
                                                in.HwmRead && in.Hwm[dcFeature] == 1);

  FAN_PROFILE_SET& three = gStaticSets[fan][0];
  FAN_PROFILE_SET& two = gStaticSets[fan][1];
  ResetStaticSet(three, fanKey, kControlThreePoint);
  ResetStaticSet(two, fanKey, kControlTwoPoint);
  for (FAN_PROFILE_SET* set : {&three, &two}) {
    set->ProfileKind = control != kAerioFullSpeed ? UINT32{in.Aerio[x + A::kProfile]} : UINT32{kProfileFullSpeed};
    if (fanKey == kFanKeyCpu) set->ControlMode = kControlUnchosen;
  }
  if (fanKey == kFanKeyChassis) two.FanStopOn = in.Aerio[A::kChassisFanStop];

  // A calibration counts only for the output type it was made in.
  const UINT32 flag = in.CalibrationFlags[fan];
  if (twoPoint && flag == kCalibratedDc && in.CalibrationRead)
    two.DefaultDuty = FanDutyFromPercent(in.Calibration[fan]);
  else if (!twoPoint && flag == kCalibratedPwm && in.CalibrationRead)
    three.DefaultDuty = FanDutyFromPercent(in.Calibration[fan]);

  BuildPresetCurves(two, in.Config, fan == 0 ? C::kCpuTwoPoint : C::kChassisTwoPoint, C::kTurboTwoPoint,
                    C::kSilentTwoPoint);
  BuildPresetCurves(three, in.Config, fan == 0 ? C::kCpuThreePoint : C::kChassisThreePoint, C::kTurboThreePoint,
                    C::kSilentThreePoint);
  BuildManualCurve(two, in.Aerio, x, 1);
  BuildManualCurve(three, in.Aerio, x, 0);
  for (FAN_PROFILE_SET* set : {&three, &two})
    FanClampManualCurve(set->Curves[kCurveManual], kManualCurveTopTemperature, set->ManualFirstTemperature);
  gFanWorkingSets.Fans[fan] = twoPoint ? two : three;
}

UINT8 Byte(INT32 value) { return static_cast<UINT8>(value); }

// Writes a manual curve into the fan's bytes at base x for output type w (0 or 1).
void RecordManualCurve(UINT8* aerio, UINTN x, UINTN w, const FAN_CURVE& curve, UINT32 defaultDuty) {
  using A = AerioLayout;
  const auto duty = [](INT32 value) { return static_cast<UINT32>(value); };
  aerio[x + A::kPoint1Temperature + w] = Byte(curve.Temperature[1]);
  aerio[x + A::kPoint2Temperature + w] = Byte(curve.Temperature[2]);
  aerio[x + A::kPoint3Temperature] =
      Byte(static_cast<INT32>(std::min(static_cast<UINT32>(curve.Temperature[3]), kManualCurveTopTemperature)));
  aerio[x + A::kPoint1Duty + w] = static_cast<UINT8>(FanPercentFromDuty(std::max(duty(curve.Duty[1]), defaultDuty)));
  aerio[x + A::kPoint2Duty + w] = static_cast<UINT8>(FanPercentFromDuty(duty(curve.Duty[2])));
  const UINT32 top = FanPercentFromDuty(duty(curve.Duty[3]));
  aerio[x + A::kPoint3Duty] =
      static_cast<UINT8>(duty(curve.Duty[3]) >= defaultDuty && top <= kPercentMax ? top : kPercentMax);
}

}  // namespace

UINT32 FanDutyFromPercent(UINT32 percent) { return (percent * 255 + 50) / 100; }
UINT32 FanPercentFromDuty(UINT32 duty) { return (duty * 200 + 255) / 510; }

FAN_PROFILE_SET& FanWorkingSet(UINT32 fanKey) { return gFanWorkingSets.Fans[FanIndex(fanKey)]; }
FAN_PROFILE_SET& FanStaticSet(UINT32 fanKey, UINT32 controlMode) {
  return gStaticSets[FanIndex(fanKey)][controlMode == kControlTwoPoint ? 1 : 0];
}

EFI_STATUS FanLoadSettings() {
  const FanInputs in = ReadInputs();
  gFanWorkingSets = {};
  gBoardInfo.FanCount = 2;
  LoadFan(in, kFanKeyCpu);
  LoadFan(in, kFanKeyChassis);
  // Other drivers find the sets of this load on a handle of its own.
  EFI_HANDLE handle = nullptr;
  return gBS->InstallProtocolInterface(&handle, &FAN_SETTINGS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gFanWorkingSets);
}

void FanClampManualCurve(FAN_CURVE& curve, UINT32 /*limit*/, UINT32 firstTemperature) {
  UINT32 t[5];
  for (int i = 0; i < 5; ++i) t[i] = static_cast<UINT32>(curve.Temperature[i]);
  t[0] = firstTemperature;
  for (UINT32 i = 1; i < 5; ++i) t[i] = std::max(t[i], firstTemperature + kTemperatureStep * (i - 1));
  t[4] = std::min(t[4], kManualCurveTopTemperature);
  t[3] = std::min(t[3], t[4]);
  t[2] = std::min(t[2], t[3] - kTemperatureStep);
  t[1] = std::min(t[1], t[2] - kTemperatureStep);
  for (int i = 0; i < 5; ++i) curve.Temperature[i] = static_cast<INT32>(t[i]);
}

void FanSelectProfileSet(UINT32 fanKey, UINT32 controlMode) {
  if (fanKey == kFanKeyChassis) {
    if (controlMode == kControlThreePoint) {
      MmioWrite32(kChassisOutputSelect, MmioRead32(kChassisOutputSelect) & ~kChassisOutputBit);
    } else if (controlMode == kControlTwoPoint) {
      MmioWrite32(kChassisOutputSelect, MmioRead32(kChassisOutputSelect) | kChassisOutputBit);
      MmioWrite32(kChassisOutputDrive, MmioRead32(kChassisOutputDrive) & ~kChassisOutputBit);
    }
  } else if (fanKey != kFanKeyCpu) {
    return;
  }
  FanWorkingSet(fanKey) = FanStaticSet(fanKey, controlMode);
}

EFI_STATUS FanSetProfile(UINT32 fanKey, UINT32 kind, const FAN_CURVE& curve, UINT32 controlMode, UINT8 fanStop) {
  using A = AerioLayout;
  if ((fanKey != kFanKeyCpu && fanKey != kFanKeyChassis) || kind > kProfileFullSpeed) return EFI_INVALID_PARAMETER;
  void* located = nullptr;
  gHwmRegisterAccess = gBS->LocateProtocol(&HWM_REGISTER_ACCESS_PROTOCOL_GUID, nullptr, &located) == EFI_SUCCESS
                           ? static_cast<HWM_REGISTER_ACCESS_PROTOCOL*>(located)
                           : nullptr;
  UINT8* aerio = CachedBytes(u"Aerio", A::kMinimumSize);
  if (!aerio) return EFI_NOT_FOUND;

  const bool chassis = fanKey == kFanKeyChassis;
  const UINTN x = chassis ? A::kFanStride : 0;
  if (!chassis && controlMode == kControlUnchosen) {
    controlMode = kControlThreePoint;
    FanStaticSet(kFanKeyCpu, kControlThreePoint).ControlMode = kControlThreePoint;
  }
  const UINTN w = controlMode == kControlTwoPoint ? 1 : 0;
  FAN_PROFILE_SET& working = FanWorkingSet(fanKey);
  FAN_PROFILE_SET& set = FanStaticSet(fanKey, controlMode);
  if (kind != kProfileFullSpeed) aerio[x + A::kControl] = w ? kAerioDc : kAerioPwm;
  working.ProfileKind = kind;

  if (kind == kProfileManual) {
    if (chassis && w) {
      aerio[A::kChassisFanStop] = fanStop;
      working.FanStopOn = fanStop;
    }
    set.Curves[kCurveManual] = curve;
    working.Curves[kCurveManual] = curve;
    aerio[x + A::kProfile] = kProfileManual;
    RecordManualCurve(aerio, x, w, curve, working.DefaultDuty);
  } else if (kind <= kProfileTurbo) {
    aerio[x + A::kProfile] = static_cast<UINT8>(kind);
  } else if (kind == kProfileFullSpeed) {
    aerio[x + A::kControl] = kAerioFullSpeed;
  }

  if (!gHwmRegisterAccess) {
    DebugPrint(DebugLevel::Warn, "fan: no hardware-monitor access, fan %d not programmed\n", fanKey);
    return EFI_SUCCESS;
  }
  if (chassis)
    FanApplyProfileChassis(set, kind, w ? fanStop : 0);
  else
    FanApplyProfileCpu(set, kind);
  return EFI_SUCCESS;
}
