// Legacy BIOS protocol of the Compatibility Support Module, version 0.97: the parts this driver
// uses, the BBS (BIOS boot) device table and the legacy boot.
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

constexpr EFI_GUID EFI_LEGACY_BIOS_PROTOCOL_GUID = {
    0xDB9A1E3D, 0x45CB, 0x4ABB, {0x85, 0x3B, 0xE5, 0x38, 0x7F, 0xDB, 0x2E, 0x2D}};

#pragma pack(push, 1)
// One BBS (BIOS boot) device.
struct BBS_TABLE {
  UINT16 BootPriority;
  UINT32 Bus;
  UINT32 Device;
  UINT32 Function;
  UINT8 Class;
  UINT8 SubClass;
  UINT16 MfgStringOffset;
  UINT16 MfgStringSegment;
  UINT16 DeviceType;
  UINT16 StatusFlags;
  UINT16 BootHandlerOffset;
  UINT16 BootHandlerSegment;
  UINT16 DescStringOffset;
  UINT16 DescStringSegment;
  UINT32 InitPerReserved;
  UINT32 AdditionalIrq13Handler;
  UINT32 AdditionalIrq18Handler;
  UINT32 AdditionalIrq19Handler;
  UINT32 AdditionalIrq40Handler;
  UINT8 AssignedDriveNumber;
  UINT32 AdditionalIrq41Handler;
  UINT32 AdditionalIrq46Handler;
  UINT32 IBV1;  // IBV1 and IBV2: the platform keeps the device's handle here
  UINT32 IBV2;
};
static_assert(sizeof(BBS_TABLE) == 69);
static_assert(offsetof(BBS_TABLE, DeviceType) == 20);
static_assert(offsetof(BBS_TABLE, DescStringOffset) == 28);
static_assert(offsetof(BBS_TABLE, AssignedDriveNumber) == 52);
static_assert(offsetof(BBS_TABLE, IBV1) == 61);

// One IDE channel: its location and the IDENTIFY data of its two drives.
struct HDD_INFO {
  UINT16 Status;
  UINT32 Bus;
  UINT32 Device;
  UINT32 Function;
  UINT16 CommandBaseAddress;
  UINT16 ControlBaseAddress;
  UINT16 BusMasterAddress;
  UINT8 HddIrq;
  UINT16 IdentifyDrive[2][256];  // master, slave
};
static_assert(sizeof(HDD_INFO) == 1045);

#pragma pack(pop)

// The table as bytes: its entries are read field by field at these places.
constexpr UINTN kBbsTableEntrySize = sizeof(BBS_TABLE);
constexpr UINTN kBbsEntryDeviceTypeAt = offsetof(BBS_TABLE, DeviceType);
constexpr UINTN kBbsEntryHandleAt = offsetof(BBS_TABLE, IBV1);

namespace BbsPriority {
constexpr UINT16 Highest = 0;
constexpr UINT16 DoNotBoot = 0xFFFC;
constexpr UINT16 Lowest = 0xFFFD;
constexpr UINT16 Unprioritized = 0xFFFE;
constexpr UINT16 Ignore = 0xFFFF;
}  // namespace BbsPriority

namespace BbsType {
constexpr UINT16 Floppy = 0x01;
constexpr UINT16 HardDisk = 0x02;
constexpr UINT16 CdRom = 0x03;
constexpr UINT16 Usb = 0x05;
constexpr UINT16 EmbeddedNetwork = 0x06;
constexpr UINT16 BevDevice = 0x80;
}  // namespace BbsType

struct EFI_LEGACY_BIOS_PROTOCOL;
using LEGACY_BIOS_UNUSED = void*;

struct EFI_LEGACY_BIOS_PROTOCOL {
  LEGACY_BIOS_UNUSED Int86;
  LEGACY_BIOS_UNUSED FarCall86;
  LEGACY_BIOS_UNUSED CheckPciRom;
  LEGACY_BIOS_UNUSED InstallPciRom;
  EFI_STATUS(EFIAPI* LegacyBoot)
  (EFI_LEGACY_BIOS_PROTOCOL* This, BBS_BBS_DEVICE_PATH* BootOption, UINT32 LoadOptionsSize, void* LoadOptions);
  LEGACY_BIOS_UNUSED UpdateKeyboardLedStatus;
  EFI_STATUS(EFIAPI* GetBbsInfo)
  (EFI_LEGACY_BIOS_PROTOCOL* This, UINT16* HddCount, HDD_INFO** HddInfo, UINT16* BbsCount, BBS_TABLE** BbsTable);
  LEGACY_BIOS_UNUSED ShadowAllLegacyOproms;
  LEGACY_BIOS_UNUSED PrepareToBootEfi;
  LEGACY_BIOS_UNUSED GetLegacyRegion;
  LEGACY_BIOS_UNUSED CopyLegacyRegion;
  LEGACY_BIOS_UNUSED BootUnconventionalDevice;
};
