// The one narrow door to the hardware: I/O ports, model-specific registers, memory-mapped
// registers, CPUID and the time-stamp counter. The firmware build uses the instructions
// themselves; the host build links a register file that tests can read and preset.
#pragma once

#include "uefi/base.h"

UINT8 IoRead8(UINT16 port);
UINT16 IoRead16(UINT16 port);
UINT32 IoRead32(UINT16 port);
void IoWrite8(UINT16 port, UINT8 value);
void IoWrite16(UINT16 port, UINT16 value);
void IoWrite32(UINT16 port, UINT32 value);

UINT64 MsrRead(UINT32 index);
void MsrWrite(UINT32 index, UINT64 value);

UINT8 MmioRead8(UINT64 address);
UINT16 MmioRead16(UINT64 address);
UINT32 MmioRead32(UINT64 address);
void MmioWrite8(UINT64 address, UINT8 value);
void MmioWrite16(UINT64 address, UINT16 value);
void MmioWrite32(UINT64 address, UINT32 value);

struct CPUID_RESULT {
  UINT32 Eax, Ebx, Ecx, Edx;
};
CPUID_RESULT Cpuid(UINT32 leaf, UINT32 subleaf = 0);

UINT64 TimeStampCounter();
void CpuPause();
