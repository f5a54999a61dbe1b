// The fan-control records this driver publishes, and the signal that asks the platform's fan
// driver to calibrate the fans (it installs no interface; the results come back as variables).
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID FAN_SETTINGS_PROTOCOL_GUID = {
    0x668A01C6, 0x3A88, 0x4C0A, {0x91, 0x52, 0xA1, 0xB8, 0x3F, 0xB8, 0x41, 0x96}};
constexpr EFI_GUID FAN_PAGE_NOTIFY_PROTOCOL_GUID = {
    0x11E1E16E, 0x6536, 0x45B2, {0xB4, 0xBD, 0x1B, 0xD9, 0x2C, 0x05, 0x16, 0xDC}};
// FanCalibrateData's vendor GUID; the other fan variables are Setup's.
constexpr EFI_GUID FAN_CALIBRATE_DATA_GUID = {
    0x948343AC, 0xA700, 0x4FAB, {0x91, 0xC1, 0xAC, 0x27, 0xC1, 0x6A, 0x0C, 0xC3}};

// A fan curve: five points, temperatures in degrees Celsius and duties on 0-255.
struct FAN_CURVE {
  INT32 Temperature[5];
  INT32 Duty[5];
};
static_assert(sizeof(FAN_CURVE) == 40);

enum FanCurveIndex : UINT32 { kCurveStandard, kCurveTurbo, kCurveSilent, kCurveFullSpeed, kCurveManual, kCurveCount };

// One fan's profiles for one output type, as published to other drivers.
struct FAN_PROFILE_SET {
  UINT32 FanKey;       // 14 CPU fan, 15 chassis fan
  UINT32 ProfileKind;  // FanProfileKind
  UINT32 ControlMode;  // FanControlMode
  UINT8 FanStopSupported;
  UINT8 FanStopOn;
  UINT8 Reserved[2];
  FAN_CURVE Curves[kCurveCount];
  UINT32 ManualFirstTemperature;
  UINT32 DefaultDuty;  // the lowest duty a curve may ask for
};
static_assert(sizeof(FAN_PROFILE_SET) == 224);
static_assert(offsetof(FAN_PROFILE_SET, Curves) == 16);
static_assert(offsetof(FAN_PROFILE_SET, ManualFirstTemperature) == 216);

// The two working sets, CPU fan first.
struct FAN_SETTINGS_PROTOCOL {
  FAN_PROFILE_SET Fans[2];
};
static_assert(sizeof(FAN_SETTINGS_PROTOCOL) == 448);
