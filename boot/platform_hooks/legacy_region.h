// The legacy region (E0000-FFFFF) before a boot: copies of the ACPI and SMBIOS entry points that
// an older loader looks for there before a UEFI boot, and the same block cleared again before a
// legacy boot when the CSM is on.
#pragma once

#include "uefi/base.h"

// Outside this driver: places data in the legacy region. Its second member copies length bytes
// at the given alignment and answers where they went.
constexpr EFI_GUID ACPI_TABLE_HOOK_PROTOCOL_GUID = {
    0x01FA319E, 0xC36C, 0x4F19, {0x9D, 0x9D, 0xD0, 0x29, 0x0D, 0xBE, 0xE9, 0x28}};
struct ACPI_TABLE_HOOK_PROTOCOL {
  EFI_STATUS(EFIAPI* Reserved)();
  EFI_STATUS(EFIAPI* CopyToLegacyRegion)(const void* data, UINTN alignment, UINTN length, UINT64* address);
};

// Handler of HOOK_BEFORE_EFI_BOOT. EFI_NOT_FOUND without an ACPI entry point.
UINTN CopyTablesToLegacyRegion();
// Handler of HOOK_BEFORE_LEGACY_BOOT.
UINTN ClearLegacyBlock();
// Opens (or closes) the E0000-FFFFF range for writes through the memory type registers.
void SetLegacyRegionWritable(bool open);
