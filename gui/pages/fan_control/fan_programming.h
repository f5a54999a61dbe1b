// Programming a fan curve into the board's hardware monitor, which then drives the fan by
// temperature on its own: a start temperature and duty, a full-speed temperature and two
// fixed-point slopes, followed by an update strobe.
#pragma once

#include "uefi/base.h"
#include "uefi/platform/fan_control.h"
#include "uefi/platform/hwm_register_access.h"

enum FanProfileKind : UINT32 {
  kProfileStandard = 0,
  kProfileSilent = 1,
  kProfileTurbo = 2,
  kProfileManual = 3,
  kProfileFullSpeed = 4,
};

enum FanBlock : UINT8 { kFanBlockCpu = 1, kFanBlockChassis = 2 };

// The register door of the hardware monitor, located before every programming; null when the
// platform has none, and then nothing is programmed.
extern HWM_REGISTER_ACCESS_PROTOCOL* gHwmRegisterAccess;

// Duty steps per degree in bits 3-6 and eighths of a step in bits 0-2, truncated toward zero.
INT32 FanSlope(INT32 dutyRise, INT32 temperatureRise);

void FanProgramFullSpeed(UINT8 block);
void FanProgramThreePointCurve(UINT8 block, UINT8 t0, UINT8 t1, UINT8 t2, UINT8 d0, UINT8 d1);
void FanProgramTwoPointCurve(UINT8 block, UINT8 t0, UINT8 t1, UINT8 d0);
void FanProgramManualCurve(UINT8 block, UINT8 d3, UINT8 t3, UINT8 d2, UINT8 t2, UINT8 d1, UINT8 t1);

// Program a fan from its set for a profile kind; other kinds program nothing.
void FanApplyProfileCpu(const FAN_PROFILE_SET& set, UINT32 kind);
void FanApplyProfileChassis(const FAN_PROFILE_SET& set, UINT32 kind, UINT8 fanStop);
