// Legacy BIOS protocol of the Compatibility Support Module (CSM specification 0.98): only
// LegacyBoot and GetBbsInfo are called; the other members are declared by position.
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

constexpr EFI_GUID EFI_LEGACY_BIOS_PROTOCOL_GUID = {
    0xDB9A1E3D, 0x45CB, 0x4ABB, {0x85, 0x3B, 0xE5, 0x38, 0x7F, 0xDB, 0x2E, 0x2D}};

// One entry of the BBS table (BBS_TABLE of the CSM specification), read field by field.
constexpr UINTN kBbsTableEntrySize = 69;
constexpr UINTN kBbsEntryDeviceTypeAt = 20;
constexpr UINTN kBbsEntryHandleAt = 61;  // the device handle the platform keeps in the vendor fields

struct EFI_LEGACY_BIOS_PROTOCOL {
  void* Int86;
  void* FarCall86;
  void* CheckPciRom;
  void* InstallPciRom;
  EFI_STATUS(EFIAPI* LegacyBoot)
  (EFI_LEGACY_BIOS_PROTOCOL* This, EFI_DEVICE_PATH_PROTOCOL* BootOption, UINT32 LoadOptionsSize, void* LoadOptions);
  void* UpdateKeyboardLedStatus;
  // HddInfo and BbsTable point into the module's own memory.
  EFI_STATUS(EFIAPI* GetBbsInfo)
  (EFI_LEGACY_BIOS_PROTOCOL* This, UINT16* HddCount, void** HddInfo, UINT16* BbsCount, void** BbsTable);
  void* ShadowAllLegacyOproms;
  void* PrepareToBootEfi;
  void* GetLegacyRegion;
  void* CopyLegacyRegion;
  void* BootUnconventionalDevice;
};
static_assert(offsetof(EFI_LEGACY_BIOS_PROTOCOL, LegacyBoot) == 32);
static_assert(offsetof(EFI_LEGACY_BIOS_PROTOCOL, GetBbsInfo) == 48);
