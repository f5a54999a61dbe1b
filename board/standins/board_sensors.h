// The board's processor, memory and sensor services, which the emulator lacks: plausible
// readings that drift over time. A test pins any of them with the variable "BoardSensors"
// (BOARD_SENSORS_VARIABLE_GUID), read at every reading; a field of 0 keeps its drifting value.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID BOARD_SENSORS_VARIABLE_GUID = {
    0x7D3C2A91, 0x4E5B, 0x4F60, {0x9A, 0x18, 0x2C, 0x6E, 0x51, 0x0B, 0xD4, 0x37}};

struct BOARD_SENSORS_OVERRIDE {
  INT32 CpuTemperatureTenths;
  INT32 BoardTemperatureTenths;
  UINT32 CoreMillivolts;
  UINT32 MemoryMillivolts;
  UINT32 Rail12Millivolts;
  UINT32 Rail5Millivolts;
  UINT32 Rail3V3Millivolts;
  UINT32 CpuClockMhz;
};
static_assert(sizeof(BOARD_SENSORS_OVERRIDE) == 32);

EFI_STATUS InstallBoardSensors();

// The readings as the board's services give them now.
INT32 BoardCpuTemperatureTenths();
INT32 BoardTemperatureTenths();
