// The processor driver's record of clocks and memory, read as it stands.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID CPU_INFO_PROTOCOL_GUID = {
    0xC95F8BD2, 0x6C07, 0x488D, {0x95, 0xD3, 0x60, 0x35, 0x97, 0xAC, 0xFA, 0xBF}};

struct CPU_INFO_PROTOCOL {
  UINT32 CpuClockMhz;
  UINT32 ApuClockTenthsMhz;
  UINT32 RatioThousandths;
  UINT32 MemoryClockMhz;
  UINT32 MemorySizeMb;
};
static_assert(sizeof(CPU_INFO_PROTOCOL) == 20);
static_assert(offsetof(CPU_INFO_PROTOCOL, MemorySizeMb) == 16);
