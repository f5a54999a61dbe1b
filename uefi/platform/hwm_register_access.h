// The hardware-monitor driver's register door: one byte of a register of a bank, read or
// written at once and in call order. The first four members are not used by this driver.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID HWM_REGISTER_ACCESS_PROTOCOL_GUID = {
    0x6903637D, 0xEDB3, 0x4B98, {0xA0, 0xC3, 0xD4, 0xAC, 0x7E, 0x87, 0x8B, 0xC3}};

struct HWM_REGISTER_ACCESS_PROTOCOL {
  void* Reserved[4];
  EFI_STATUS(EFIAPI* ReadRegister)(UINT8 bank, UINT8 reg, UINT8* value);
  EFI_STATUS(EFIAPI* WriteRegister)(UINT8 bank, UINT8 reg, UINT8 value);
};
static_assert(offsetof(HWM_REGISTER_ACCESS_PROTOCOL, ReadRegister) == 32);
