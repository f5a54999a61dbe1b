// LegacyDevOrder as the variable cache holds it: a run of groups, one per legacy boot option,
// each a LEGACY_DEV_ORDER_GROUP followed by the BBS table index of each device, highest priority
// first. A device the user disabled is stored with kLegacyDeviceDisabledFlag set; the cache
// holds gBootDisabledValue in its place, as the controls show it.
#pragma once

#include <vector>

#include "runtime/bytes.h"
#include "uefi/base.h"

#pragma pack(push, 1)
struct LEGACY_DEV_ORDER_GROUP {
  UINT32 DeviceType;  // BBS device type
  UINT16 Length;      // counts itself and the entries that follow
};
#pragma pack(pop)
static_assert(sizeof(LEGACY_DEV_ORDER_GROUP) == 6);
static_assert(offsetof(LEGACY_DEV_ORDER_GROUP, Length) == 4);

// The variable LegacyDevOrder is stored under.
constexpr EFI_GUID LEGACY_DEV_ORDER_GUID = {
    0xA56074DB, 0x65FE, 0x45F7, {0xBD, 0x21, 0x2D, 0x2B, 0xDD, 0x8E, 0x96, 0x52}};

constexpr UINT16 kLegacyDeviceDisabledFlag = 0xFF00;
// A stored entry at or above this is a disabled device.
constexpr UINT16 kLegacyDeviceDisabledFloor = 0x100;
constexpr UINT32 kBbsTypeHardDisk = 2;

// One group found in an image: its offset, device type and entries.
struct LEGACY_GROUP {
  UINTN Offset;
  UINT32 DeviceType;
  std::vector<UINT16> Entries;
  // Bytes the group occupies: its header and entries.
  UINTN Size() const { return sizeof(LEGACY_DEV_ORDER_GROUP) + Entries.size() * sizeof(UINT16); }
};

// The groups of an image, up to the first whose length is 0 or does not fit what is left.
std::vector<LEGACY_GROUP> LegacyDevOrderGroups(Bytes image);
// Writes a group's entries back into an image at its offset.
void LegacyGroupStore(UINT8* image, const LEGACY_GROUP& group);

// The BBS priority page's store: on a copy of the cached LegacyDevOrder, the device chosen for
// the entry at *offset of its group, the group keeping its shape (enabled devices first, then
// "Disabled" values). The whole copy comes back in *buffer (a pool buffer) with *offset 0 and
// its *size. EFI_INVALID_PARAMETER when no group holds the offset.
EFI_STATUS LegacyDevOrderSetEntry(UINT16 newValue, UINTN* offset, UINTN* size, void** buffer);

// The BBS table of the Legacy BIOS protocol; EFI_NOT_FOUND (the locate error) without one.
struct BBS_TABLE_VIEW {
  Bytes Entries;  // kBbsTableEntrySize bytes each
  UINT16 Count;
};
EFI_STATUS LegacyBbsTable(BBS_TABLE_VIEW* table);
// The device handle the platform keeps in an entry; null past the table's end.
EFI_HANDLE BbsEntryHandle(const BBS_TABLE_VIEW& table, UINT16 index);
// Whether the handle's device path runs through USB: a messaging node of USB, USB class or USB
// WWID.
bool DeviceIsUsb(EFI_HANDLE handle);
