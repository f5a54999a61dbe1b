// The memory driver's description of the module in a DIMM slot.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID MEMORY_INFO_PROTOCOL_GUID = {
    0x2B1A35EE, 0xE799, 0x40B4, {0xA7, 0xBB, 0xB3, 0xEA, 0x35, 0x35, 0xD1, 0xC7}};

struct MEMORY_MODULE_INFO {
  CHAR16 Text[52];  // the module's name, terminated
  UINT64 SizeMb;
  UINT64 SpeedMhz;
};
static_assert(offsetof(MEMORY_MODULE_INFO, SizeMb) == 104);
static_assert(offsetof(MEMORY_MODULE_INFO, SpeedMhz) == 112);

struct MEMORY_INFO_PROTOCOL {
  // Fails for an empty slot.
  EFI_STATUS(EFIAPI* GetModule)(UINT8 slot, MEMORY_MODULE_INFO* info);
};
