// The fan-control model of the graphical setup: per fan, one profile set for each output type
// with its five curves, built from the fan-control variables and the fan calibration; the
// limits that keep a manual curve well formed; and a profile choice written back into the
// variable bytes and programmed into the hardware monitor.
#pragma once

#include "uefi/base.h"
#include "uefi/platform/fan_control.h"

enum FanKey : UINT32 { kFanKeyCpu = 14, kFanKeyChassis = 15 };

enum FanControlMode : UINT32 {
  kControlThreePoint = 0,  // PWM output
  kControlTwoPoint = 1,    // DC output
  kControlUnchosen = 2,    // the CPU fan after loading, until a profile is chosen
};

// The highest temperature a manual curve may reach.
constexpr UINT32 kManualCurveTopTemperature = 75;

// Byte map of the "Aerio" variable. Each fan owns kAerioFanStride bytes, the CPU fan first.
struct AerioLayout {
  static constexpr UINTN kFanStride = 18;
  static constexpr UINTN kControl = 0;  // 0 full speed, 1 automatic output type, 2 DC, 3 PWM
  static constexpr UINTN kProfile = 1;
  static constexpr UINTN kLowerLimit = 4;  // the low-speed warning limit, in hundreds of RPM
  static constexpr UINTN kPoint3Temperature = 5;
  static constexpr UINTN kPoint3Duty = 6;
  static constexpr UINTN kPoint2Temperature = 7;   // + 1 for the two-point curve
  static constexpr UINTN kPoint2Duty = 9;          // + 1 for the two-point curve
  static constexpr UINTN kPoint1Temperature = 11;  // + 1 for the two-point curve
  static constexpr UINTN kPoint1Duty = 13;         // + 1 for the two-point curve
  static constexpr UINTN kChassisFanStop = 33;
  static constexpr UINTN kMinimumSize = 34;
};

enum AerioControl : UINT8 { kAerioFullSpeed = 0, kAerioAutomatic = 1, kAerioDc = 2, kAerioPwm = 3 };

// Duty 0-255 from a percent and back, rounded to the nearest.
UINT32 FanDutyFromPercent(UINT32 percent);
UINT32 FanPercentFromDuty(UINT32 duty);

// The two working sets (CPU fan first): what the pages show and what is published.
extern FAN_SETTINGS_PROTOCOL gFanWorkingSets;
FAN_PROFILE_SET& FanWorkingSet(UINT32 fanKey);
// The static set of a fan for an output type (kControlTwoPoint or any other mode).
FAN_PROFILE_SET& FanStaticSet(UINT32 fanKey, UINT32 controlMode);

// Rebuilds all sets from the variables and publishes the working sets on a new handle.
EFI_STATUS FanLoadSettings();
// Keeps a manual curve rising in steps of at least 5 degrees from the first temperature and
// below the top temperature. The upper limit is always kManualCurveTopTemperature.
void FanClampManualCurve(FAN_CURVE& curve, UINT32 limit, UINT32 firstTemperature);
void FanSelectProfileSet(UINT32 fanKey, UINT32 controlMode);
// Records the choice in the cached "Aerio" bytes (stored when the user saves) and programs
// the fan. EFI_NOT_FOUND when the variable is not cached, EFI_INVALID_PARAMETER for an unknown
// fan or profile kind; nothing changes then.
EFI_STATUS FanSetProfile(UINT32 fanKey, UINT32 kind, const FAN_CURVE& curve, UINT32 controlMode, UINT8 fanStop);
