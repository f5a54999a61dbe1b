#include "board/standins/hardware_monitor.h"

#include <cstring>

#include "boot/secure_boot/setup_hooks.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/platform/fan_control.h"
#include "uefi/platform/hwm_register_access.h"

namespace {

constexpr UINT8 kBanks = 3;
UINT8 gRegisters[kBanks][256];
HWM_WRITE gJournal[kHwmJournalSize];
UINTN gJournalCount = 0;

// Register map of a fan block (bank 0 stride 8, bank 2 stride 16), as the monitor decodes it.
constexpr UINT8 kRegControl = 0x60;
constexpr UINT8 kRegStartTemperature = 0x61;
constexpr UINT8 kRegFullSpeedTemperature = 0x62;
constexpr UINT8 kRegStartDuty = 0x63;
constexpr UINT8 kRegSlope = 0x64;
constexpr UINT8 kRegMiddleTemperature = 0x10;
constexpr UINT8 kRegSlopeChange = 0x11;
constexpr UINT8 kRunOnCurve = 0x80;
constexpr UINT32 kFullDuty = 255;

struct FAN_MODEL {
  UINT32 MaxRpm;
  UINT32 StallDuty;  // below this duty the rotor stops
};
constexpr FAN_MODEL kFans[] = {{2400, 61}, {1600, 79}};

UINT8 FanReg(UINT8 block, UINT8 reg) { return static_cast<UINT8>(reg + 8 * (block - 1)); }
UINT8 SlopeReg(UINT8 block, UINT8 reg) { return static_cast<UINT8>(reg + 16 * (block - 1)); }

EFI_STATUS EFIAPI ReadRegister(UINT8 bank, UINT8 reg, UINT8* value) {
  if (bank >= kBanks || !value) return EFI_INVALID_PARAMETER;
  *value = gRegisters[bank][reg];
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteRegister(UINT8 bank, UINT8 reg, UINT8 value) {
  if (bank >= kBanks) return EFI_INVALID_PARAMETER;
  gRegisters[bank][reg] = value;
  if (gJournalCount == kHwmJournalSize) {
    std::memmove(gJournal, gJournal + 1, sizeof(gJournal) - sizeof(gJournal[0]));
    --gJournalCount;
  }
  gJournal[gJournalCount++] = {bank, reg, value};
  DebugPrint(DebugLevel::Info, "board: hwm %d:%02x=%02x\n", bank, reg, value);
  return EFI_SUCCESS;
}

HWM_REGISTER_ACCESS_PROTOCOL gRegisterDoor = {{}, ReadRegister, WriteRegister};

// The monitor's power-on curves: 30 to 75 degrees from 20 percent for the CPU fan and from
// 40 percent for the chassis fan, whose DC fan stands still below about 31 percent.
void PowerOnCurve() {
  constexpr UINT8 kStartDuty[] = {51, 102};
  for (UINT8 block = 1; block <= 2; ++block) {
    gRegisters[0][FanReg(block, kRegControl)] = kRunOnCurve;
    gRegisters[0][FanReg(block, kRegStartTemperature)] = 30;
    gRegisters[0][FanReg(block, kRegFullSpeedTemperature)] = 75;
    gRegisters[0][FanReg(block, kRegStartDuty)] = kStartDuty[block - 1];
    gRegisters[0][FanReg(block, kRegSlope)] = 0x24;
    gRegisters[2][SlopeReg(block, kRegMiddleTemperature)] = 30;
    gRegisters[2][SlopeReg(block, kRegSlopeChange)] = 0;
  }
}

// A slope byte: whole duty steps per degree in bits 3-6, eighths in bits 0-2; times 8.
INT32 EighthsPerDegree(UINT8 slope) { return slope & 0x7F; }

// ---- the calibrator ----------------------------------------------------------------------

EFI_EVENT gCalibrateEvent = nullptr;
void* gCalibrateRegistration = nullptr;

// The lowest start duty at which the fan still turns, found by lowering the duty of a flat
// curve until the speed reads zero; the fan's own curve is put back afterwards. The fan
// driver's own steps stay out of the journal, which records what others program.
UINT32 CalibrateFan(UINT8 block) {
  UINT8 saved[2][16];
  for (UINT8 i = 0; i < 8; ++i) saved[0][i] = gRegisters[0][FanReg(block, static_cast<UINT8>(kRegControl + i))];
  for (UINT8 i = 0; i < 16; ++i) saved[1][i] = gRegisters[2][SlopeReg(block, i)];
  UINT32 lowest = kFullDuty;
  for (UINT32 duty = kFullDuty; duty > 0; --duty) {
    gRegisters[0][FanReg(block, kRegControl)] = kRunOnCurve;
    gRegisters[0][FanReg(block, kRegStartTemperature)] = 100;
    gRegisters[0][FanReg(block, kRegStartDuty)] = static_cast<UINT8>(duty);
    if (HwmFanSpeed(block, 0) == 0) break;
    lowest = duty;
  }
  for (UINT8 i = 0; i < 8; ++i) gRegisters[0][FanReg(block, static_cast<UINT8>(kRegControl + i))] = saved[0][i];
  for (UINT8 i = 0; i < 16; ++i) gRegisters[2][SlopeReg(block, i)] = saved[1][i];
  return lowest;
}

constexpr UINTN kHwmFeaturesSize = 7;
constexpr UINTN kHwmChassisFanIsDc = 2;
constexpr UINT32 kCalibratedDc = 1;
constexpr UINT32 kCalibratedPwm = 2;
constexpr UINT32 kVariableAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void EFIAPI OnCalibrateRequest(EFI_EVENT, void*) {
  EFI_HANDLE handle = nullptr;
  UINTN size = sizeof(handle);
  // Each request is a new handle of the protocol; one calibration answers any number of them.
  bool asked = false;
  while (gBS->LocateHandle(ByRegisterNotify, nullptr, gCalibrateRegistration, &size, &handle) == EFI_SUCCESS) {
    asked = true;
    size = sizeof(handle);
  }
  if (!asked) return;
  UINT8 features[kHwmFeaturesSize] = {};
  UINTN featuresSize = sizeof(features);
  gRT->GetVariable(const_cast<CHAR16*>(u"SetupHWMFeatures"), const_cast<EFI_GUID*>(&SETUP_VARIABLE_GUID), nullptr,
                   &featuresSize, features);
  UINT8 percent[2];
  for (UINT8 block = 1; block <= 2; ++block)
    percent[block - 1] = static_cast<UINT8>((CalibrateFan(block) * 100 + kFullDuty - 1) / kFullDuty);
  const UINT32 flags[2] = {kCalibratedPwm, features[kHwmChassisFanIsDc] == 1 ? kCalibratedDc : kCalibratedPwm};
  gRT->SetVariable(const_cast<CHAR16*>(u"FanCalibrateData"), const_cast<EFI_GUID*>(&FAN_CALIBRATE_DATA_GUID),
                   kVariableAttributes, sizeof(percent), percent);
  gRT->SetVariable(const_cast<CHAR16*>(u"FanCalibrateFlag"), const_cast<EFI_GUID*>(&SETUP_VARIABLE_GUID),
                   kVariableAttributes, sizeof(flags), const_cast<UINT32*>(flags));
  DebugPrint(DebugLevel::Info, "board: fans calibrated, lowest duty %d%% and %d%%\n", percent[0], percent[1]);
}

// The board's factory fan curves: per set five temperatures and four duties (the last duty is
// full speed), then the turbo offsets (earlier) and the silent offsets (later) per point.
constexpr UINT8 kFactoryCurves[56] = {
    30, 45, 60, 70, 75, 51,  102, 153, 204,  // CPU fan, PWM
    35, 50, 65, 72, 75, 153, 178, 204, 230,  // CPU fan, DC
    30, 45, 60, 70, 75, 64,  102, 140, 204,  // chassis fan, PWM
    35, 50, 65, 72, 75, 153, 178, 204, 230,  // chassis fan, DC
    5,  5,  5,  5,  0,  5,   5,   5,   5,   0, 5, 5, 5, 3, 0, 5, 5, 5, 3, 0,
};

void DefaultFanCurves() {
  UINT8 curves[sizeof(kFactoryCurves)];
  UINTN size = sizeof(curves);
  if (gRT->GetVariable(const_cast<CHAR16*>(u"AerioConfig"), const_cast<EFI_GUID*>(&SETUP_VARIABLE_GUID), nullptr, &size,
                       curves) != EFI_NOT_FOUND)
    return;
  gRT->SetVariable(const_cast<CHAR16*>(u"AerioConfig"), const_cast<EFI_GUID*>(&SETUP_VARIABLE_GUID),
                   kVariableAttributes, sizeof(kFactoryCurves), const_cast<UINT8*>(kFactoryCurves));
}

// The board's fan headers: the CPU fan is a PWM fan, the chassis header has a DC fan on it.
void DefaultFanFeatures() {
  UINT8 features[kHwmFeaturesSize] = {};
  UINTN size = sizeof(features);
  if (gRT->GetVariable(const_cast<CHAR16*>(u"SetupHWMFeatures"), const_cast<EFI_GUID*>(&SETUP_VARIABLE_GUID), nullptr,
                       &size, features) != EFI_NOT_FOUND)
    return;
  features[kHwmChassisFanIsDc] = 1;
  gRT->SetVariable(const_cast<CHAR16*>(u"SetupHWMFeatures"), const_cast<EFI_GUID*>(&SETUP_VARIABLE_GUID),
                   kVariableAttributes, sizeof(features), features);
}

}  // namespace

UINT8 HwmRegister(UINT8 bank, UINT8 reg) { return bank < kBanks ? gRegisters[bank][reg] : 0; }
std::span<const HWM_WRITE> HwmWrites() { return {gJournal, gJournalCount}; }
void HwmClearWrites() { gJournalCount = 0; }

UINT32 HwmFanDuty(UINT8 block, INT32 degrees) {
  const UINT32 start = gRegisters[0][FanReg(block, kRegStartDuty)];
  const INT32 from = gRegisters[0][FanReg(block, kRegStartTemperature)];
  const INT32 full = gRegisters[0][FanReg(block, kRegFullSpeedTemperature)];
  const UINT8 control = gRegisters[0][FanReg(block, kRegControl)];
  // A control value other than the run bit is the temperature below which the fan stops.
  if (control != kRunOnCurve && degrees < control) return 0;
  if (start == kFullDuty || degrees <= from) return start;
  if (degrees >= full) return kFullDuty;
  const INT32 middle = gRegisters[2][SlopeReg(block, kRegMiddleTemperature)];
  const UINT8 change = gRegisters[2][SlopeReg(block, kRegSlopeChange)];
  const INT32 first = EighthsPerDegree(gRegisters[0][FanReg(block, kRegSlope)]);
  // The change is a signed seven-bit step, active when bit 7 is set.
  INT32 second = first;
  if (change & 0x80) second = first + static_cast<INT32>(static_cast<INT8>(static_cast<UINT8>(change << 1)) / 2);
  INT32 rise = 0;
  if (middle > from && degrees > middle)
    rise = first * (middle - from) + second * (degrees - middle);
  else
    rise = first * (degrees - from);
  const INT32 duty = static_cast<INT32>(start) + rise / 8;
  return duty < 0 ? 0 : duty > static_cast<INT32>(kFullDuty) ? kFullDuty : static_cast<UINT32>(duty);
}

UINT32 HwmFanSpeed(UINT8 block, INT32 degrees) {
  if (block < 1 || block > 2) return 0;
  const FAN_MODEL& fan = kFans[block - 1];
  const UINT32 duty = HwmFanDuty(block, degrees);
  return duty < fan.StallDuty ? 0 : fan.MaxRpm * duty / kFullDuty;
}

EFI_STATUS InstallHardwareMonitor() {
  PowerOnCurve();
  DefaultFanFeatures();
  DefaultFanCurves();
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnCalibrateRequest, nullptr, &gCalibrateEvent);
  if (status == EFI_SUCCESS)
    status = gBS->RegisterProtocolNotify(&FAN_PAGE_NOTIFY_PROTOCOL_GUID, gCalibrateEvent, &gCalibrateRegistration);
  EFI_HANDLE handle = nullptr;
  if (status == EFI_SUCCESS)
    status = gBS->InstallProtocolInterface(&handle, &HWM_REGISTER_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                           &gRegisterDoor);
  DebugPrint(DebugLevel::Info, "board: hardware monitor installed (%r)\n", status);
  return status;
}
