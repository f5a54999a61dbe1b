#include "gui/pages/fan_control/fan_programming.h"

HWM_REGISTER_ACCESS_PROTOCOL* gHwmRegisterAccess = nullptr;

namespace {

// Bank 0 holds one eight-register block per fan, bank 2 one sixteen-register block per fan.
constexpr UINT8 kBankFan = 0;
constexpr UINT8 kBankSlope = 2;
constexpr UINT8 kFanStride = 8;
constexpr UINT8 kSlopeStride = 16;

constexpr UINT8 kRegControl = 0x60;
constexpr UINT8 kRegStartTemperature = 0x61;
constexpr UINT8 kRegFullSpeedTemperature = 0x62;
constexpr UINT8 kRegStartDuty = 0x63;
constexpr UINT8 kRegSlope = 0x64;
constexpr UINT8 kRegSlopeHigh = 0x65;
constexpr UINT8 kRegMiddleTemperature = 0x10;
constexpr UINT8 kRegSlopeChange = 0x11;
constexpr UINT8 kRegReserved13 = 0x13;
constexpr UINT8 kRegReserved15 = 0x15;
constexpr UINT8 kRegReserved19 = 0x19;
constexpr UINT8 kRegEnableBase = 0x14;
constexpr UINT8 kRegUpdate = 0x0A;

constexpr UINT8 kRunOnCurve = 0x80;
constexpr UINT8 kBit7 = 0x80;
constexpr UINT8 kSlopeMask = 0x7F;
constexpr UINT8 kFullDuty = 0xFF;
constexpr INT32 kSteepestSlope = 127;

void Write(UINT8 bank, UINT8 reg, UINT8 value) { gHwmRegisterAccess->WriteRegister(bank, reg, value); }
UINT8 Read(UINT8 bank, UINT8 reg) {
  UINT8 value = 0;
  gHwmRegisterAccess->ReadRegister(bank, reg, &value);
  return value;
}
UINT8 FanReg(UINT8 block, UINT8 reg) { return static_cast<UINT8>(reg + kFanStride * (block - 1)); }
UINT8 SlopeReg(UINT8 block, UINT8 reg) { return static_cast<UINT8>(reg + kSlopeStride * (block - 1)); }

void SetBit7(UINT8 bank, UINT8 reg, bool on) {
  const UINT8 value = Read(bank, reg);
  Write(bank, reg, static_cast<UINT8>(on ? value | kBit7 : value & ~kBit7));
}

// Enables the block and pulses the update bit so that the monitor takes the new curve.
void Strobe(UINT8 block) {
  SetBit7(kBankFan, static_cast<UINT8>(kRegEnableBase + block), true);
  SetBit7(kBankFan, kRegUpdate, true);
  SetBit7(kBankFan, kRegUpdate, false);
}

void ClearUpperSlopes(UINT8 block) {
  Write(kBankSlope, SlopeReg(block, kRegReserved15), 0);
  Write(kBankSlope, SlopeReg(block, kRegReserved19), 0);
}

// A segment's slope, 127 when it has no width or does not fit the register's seven bits. The
// clamp is taken on the full value, before it is narrowed to a byte, so that a steep slope
// cannot wrap into a shallow one; a falling segment counts as out of range, as an unsigned
// comparison sees it.
INT32 ClampedSlope(UINT8 dutyFrom, UINT8 dutyTo, UINT8 from, UINT8 to) {
  if (to <= from) return kSteepestSlope;
  const INT32 slope = FanSlope(INT32{dutyTo} - dutyFrom, INT32{to} - from);
  return slope >= 0 && slope < kSteepestSlope ? slope : kSteepestSlope;
}

void ApplyProfile(UINT8 block, const FAN_PROFILE_SET& set, UINT32 kind, UINT8 fanStop) {
  if (kind == kProfileStandard || kind == kProfileSilent || kind == kProfileTurbo) {
    const FanCurveIndex index = kind == kProfileStandard ? kCurveStandard
                                : kind == kProfileSilent ? kCurveSilent
                                                         : kCurveTurbo;
    const FAN_CURVE& c = set.Curves[index];
    const auto t = [&](int i) { return static_cast<UINT8>(c.Temperature[i]); };
    const auto d = [&](int i) { return static_cast<UINT8>(c.Duty[i]); };
    if (set.ControlMode == 0)
      FanProgramThreePointCurve(block, t(0), t(1), t(2), d(0), d(1));
    else
      FanProgramTwoPointCurve(block, t(0), t(1), d(0));
  } else if (kind == kProfileManual) {
    const FAN_CURVE& c = set.Curves[kCurveManual];
    const auto t = [&](int i) { return static_cast<UINT8>(c.Temperature[i]); };
    const auto d = [&](int i) { return static_cast<UINT8>(c.Duty[i]); };
    FanProgramManualCurve(block, d(3), t(3), d(2), t(2), d(1), t(1));
    // With fan stop on, the chassis fan stays off below the curve's second temperature.
    Write(kBankFan, FanReg(block, kRegControl), block == kFanBlockChassis && fanStop == 1 ? t(1) : kRunOnCurve);
  } else if (kind == kProfileFullSpeed) {
    FanProgramFullSpeed(block);
  }
}

}  // namespace

INT32 FanSlope(INT32 dutyRise, INT32 temperatureRise) {
  if (temperatureRise == 0) return kSteepestSlope;
  constexpr INT32 kMilli = 1000;
  constexpr INT32 kEighth = 125;
  constexpr INT32 kWholeShift = 3;
  const INT32 whole = dutyRise / temperatureRise;
  const INT32 eighths = ((dutyRise * kMilli / temperatureRise) % kMilli) / kEighth;
  return static_cast<INT32>(static_cast<UINT32>(whole) << kWholeShift) | eighths;
}

void FanProgramFullSpeed(UINT8 block) {
  Write(kBankFan, FanReg(block, kRegControl), kRunOnCurve);
  Write(kBankFan, FanReg(block, kRegStartDuty), kFullDuty);
  Write(kBankSlope, SlopeReg(block, kRegSlopeChange), 0);
  ClearUpperSlopes(block);
}

void FanProgramThreePointCurve(UINT8 block, UINT8 t0, UINT8 t1, UINT8 t2, UINT8 d0, UINT8 d1) {
  Write(kBankSlope, SlopeReg(block, kRegSlopeChange), 0);
  Write(kBankFan, FanReg(block, kRegControl), kRunOnCurve);
  Write(kBankFan, FanReg(block, kRegStartTemperature), t0);
  Write(kBankFan, FanReg(block, kRegFullSpeedTemperature), t2);
  Write(kBankFan, FanReg(block, kRegStartDuty), d0);
  const INT32 first = FanSlope(INT32{d1} - d0, INT32{t1} - t0);
  Write(kBankFan, FanReg(block, kRegSlope), static_cast<UINT8>(first & kSlopeMask));
  Write(kBankFan, FanReg(block, kRegSlopeHigh), 0);
  Write(kBankSlope, SlopeReg(block, kRegMiddleTemperature), t1);
  Write(kBankSlope, SlopeReg(block, kRegReserved13), 0);
  const INT32 second = FanSlope(INT32{kFullDuty} - d1, INT32{t2} - t1);
  Write(kBankSlope, SlopeReg(block, kRegSlopeChange), static_cast<UINT8>(((second - first) & 0xFF) | kBit7));
  ClearUpperSlopes(block);
  Strobe(block);
}

void FanProgramTwoPointCurve(UINT8 block, UINT8 t0, UINT8 t1, UINT8 d0) {
  Write(kBankFan, FanReg(block, kRegControl), kRunOnCurve);
  Write(kBankFan, FanReg(block, kRegStartTemperature), t0);
  Write(kBankFan, FanReg(block, kRegFullSpeedTemperature), t1);
  Write(kBankFan, FanReg(block, kRegStartDuty), d0);
  const INT32 slope = FanSlope(INT32{kFullDuty} - d0, INT32{t1} - t0);
  Write(kBankFan, FanReg(block, kRegSlope), static_cast<UINT8>(slope & kSlopeMask));
  Write(kBankFan, FanReg(block, kRegSlopeHigh), 0);
  Write(kBankSlope, SlopeReg(block, kRegSlopeChange), 0);
  ClearUpperSlopes(block);
  Strobe(block);
}

void FanProgramManualCurve(UINT8 block, UINT8 d3, UINT8 t3, UINT8 d2, UINT8 t2, UINT8 d1, UINT8 t1) {
  INT32 first = ClampedSlope(d1, d2, t1, t2);
  const INT32 second = ClampedSlope(d2, d3, t2, t3);
  INT32 change = second - first;
  // A curve that would bend down is run as one straight segment from point 1 to point 3.
  if (first > second && t3 > t1) {
    first = ClampedSlope(d1, d3, t1, t3);
    change = 0;
  }
  Write(kBankSlope, SlopeReg(block, kRegSlopeChange), 0);
  Write(kBankFan, FanReg(block, kRegStartTemperature), t1);
  Write(kBankFan, FanReg(block, kRegFullSpeedTemperature), t3);
  Write(kBankFan, FanReg(block, kRegStartDuty), d1);
  const UINT8 slope = Read(kBankFan, FanReg(block, kRegSlope));
  Write(kBankFan, FanReg(block, kRegSlope), static_cast<UINT8>((slope & kBit7) | (first & 0xFF)));
  Write(kBankSlope, SlopeReg(block, kRegMiddleTemperature), t2);
  Write(kBankSlope, SlopeReg(block, kRegReserved13), 0);
  Write(kBankSlope, SlopeReg(block, kRegSlopeChange), static_cast<UINT8>((change & 0xFF) | kBit7));
  ClearUpperSlopes(block);
  Strobe(block);
}

void FanApplyProfileCpu(const FAN_PROFILE_SET& set, UINT32 kind) {
  if (gHwmRegisterAccess) ApplyProfile(kFanBlockCpu, set, kind, 0);
}

void FanApplyProfileChassis(const FAN_PROFILE_SET& set, UINT32 kind, UINT8 fanStop) {
  if (gHwmRegisterAccess) ApplyProfile(kFanBlockChassis, set, kind, fanStop);
}
