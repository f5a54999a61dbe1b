// The board's hardware monitor: a register file behind the monitor's register door whose fan
// speeds follow the curve programmed into it, a journal of the writes it was given, and the
// fan driver's calibrator that answers the fan page's request.
#pragma once

#include <span>

#include "uefi/base.h"

struct HWM_WRITE {
  UINT8 Bank;
  UINT8 Register;
  UINT8 Value;
};

// Installs the register door, the fan variables the board starts with and the calibrator.
EFI_STATUS InstallHardwareMonitor();

UINT8 HwmRegister(UINT8 bank, UINT8 reg);
// The writes since the last clear, oldest first; the journal keeps the latest kHwmJournalSize.
constexpr UINTN kHwmJournalSize = 256;
std::span<const HWM_WRITE> HwmWrites();
void HwmClearWrites();

// The speed of fan block 1 (CPU) or 2 (chassis) at a temperature, by the programmed curve.
UINT32 HwmFanSpeed(UINT8 block, INT32 degrees);
// The duty (0-255) the curve asks for at a temperature.
UINT32 HwmFanDuty(UINT8 block, INT32 degrees);
