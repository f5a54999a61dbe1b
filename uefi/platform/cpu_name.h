// The processor driver's name service: the brand string of the package.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID CPU_NAME_PROTOCOL_GUID = {
    0xF109F361, 0x370C, 0x4D9C, {0xB1, 0xAB, 0x7C, 0xA2, 0xD4, 0xC8, 0xB3, 0xFF}};

struct CPU_NAME_RECORD {
  UINT8 Reserved[16];
  const char* Name;  // ASCII, terminated
};
static_assert(offsetof(CPU_NAME_RECORD, Name) == 16);

struct CPU_NAME_PROTOCOL {
  // package is 0; the record stays owned by the driver.
  EFI_STATUS(EFIAPI* GetName)(CPU_NAME_PROTOCOL* self, UINT32 package, CPU_NAME_RECORD** record);
};
