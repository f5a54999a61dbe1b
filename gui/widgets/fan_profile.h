// The fan-control model as the fan widgets and pages share it: five curves of one fan, the
// profile chosen among them and how the fan is driven. Stored layouts; the front end also keeps
// curves converted to plot pixels in the same shape.
#pragma once

#include <cstddef>

#include "uefi/base.h"

constexpr UINT32 kFanCurvePoints = 5;
constexpr UINT32 kFanCurves = 5;

// Temperatures in degrees Celsius, duties on the scale 0-255 (shown as percent).
struct FAN_CURVE {
  INT32 Temperature[kFanCurvePoints];
  INT32 Duty[kFanCurvePoints];
};
static_assert(sizeof(FAN_CURVE) == 40);

enum FAN_PROFILE_KIND : UINT32 {
  FAN_PROFILE_STANDARD = 0,
  FAN_PROFILE_SILENT = 1,
  FAN_PROFILE_TURBO = 2,
  FAN_PROFILE_MANUAL = 3,
  FAN_PROFILE_FULL_SPEED = 4,
};

enum FAN_CURVE_INDEX : UINT32 {
  FAN_CURVE_STANDARD = 0,
  FAN_CURVE_TURBO = 1,
  FAN_CURVE_SILENT = 2,
  FAN_CURVE_FULL_SPEED = 3,
  FAN_CURVE_MANUAL = 4,
};

struct FAN_PROFILE_SET {
  UINT32 FanKey;
  UINT32 ProfileKind;  // FAN_PROFILE_KIND
  UINT32 ControlMode;
  UINT8 FanStopSupported;
  UINT8 FanStopOn;
  UINT8 Reserved[2];
  FAN_CURVE Curves[kFanCurves];  // by FAN_CURVE_INDEX
  INT32 ManualFirstTemperature;
  UINT32 Reserved2;
};
static_assert(sizeof(FAN_PROFILE_SET) == 224);
static_assert(offsetof(FAN_PROFILE_SET, FanStopOn) == 13);
static_assert(offsetof(FAN_PROFILE_SET, Curves) == 16);
static_assert(offsetof(FAN_PROFILE_SET, ManualFirstTemperature) == 216);

// The curve that a profile kind draws; false for a kind that names none (a variable byte out
// of range can give one).
inline bool FanCurveOfProfile(UINT32 kind, UINT32* curve) {
  constexpr UINT32 kCurveOfKind[] = {FAN_CURVE_STANDARD, FAN_CURVE_SILENT, FAN_CURVE_TURBO, FAN_CURVE_MANUAL,
                                     FAN_CURVE_FULL_SPEED};
  if (kind >= sizeof(kCurveOfKind) / sizeof(kCurveOfKind[0])) return false;
  *curve = kCurveOfKind[kind];
  return true;
}
