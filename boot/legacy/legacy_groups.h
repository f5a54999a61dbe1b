// Legacy boot options: a Boot#### whose path starts with a BBS (BIOS boot) node stands
// for every BBS device of one type. The order of the devices in each group is kept in
// LegacyDevOrder (disabled ones flagged there and listed by path in DisabledDevs); this module
// builds the groups' device lists from the Legacy BIOS's BBS table, keeps LegacyDevOrder in step
// with BootOrder, names the devices and sets the BBS priorities before a legacy boot.
#pragma once

#include <optional>
#include <span>

#include "boot/options/boot_options.h"
#include "core/post/boot_flow_services.h"
#include "core/variables/defaults.h"
#include "uefi/base.h"
#include "uefi/protocol/legacy_bios.h"

constexpr EFI_GUID LEGACY_DEV_ORDER_VARIABLE_GUID = {
    0xA56074DB, 0x65FE, 0x45F7, {0xBD, 0x21, 0x2D, 0x2B, 0xDD, 0x8E, 0x96, 0x52}};
constexpr EFI_GUID DISABLED_DEVS_VARIABLE_GUID = {
    0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};
constexpr const CHAR16 kLegacyDevOrderName[] = u"LegacyDevOrder";
constexpr const CHAR16 kDisabledDevsName[] = u"DisabledDevs";

// LegacyDevOrder is a run of groups with no header: this record, then Length - 2 bytes of
// 16-bit BBS indexes, highest priority first.
#pragma pack(push, 1)
struct LEGACY_DEV_ORDER_GROUP {
  UINT32 BbsType;
  UINT16 Length;  // 2 + 2 x the device count
};
#pragma pack(pop)
static_assert(sizeof(LEGACY_DEV_ORDER_GROUP) == 6);
static_assert(offsetof(LEGACY_DEV_ORDER_GROUP, Length) == 4);

// A stored entry with these bits set is a disabled device; the low byte is its BBS index.
constexpr UINT16 kLegacyDisabledFlag = 0xFF00;
constexpr UINT16 kLegacyIndexMask = 0x00FF;

// One group of a LegacyDevOrder image, bounded by the bytes that follow it.
struct LEGACY_GROUP_VIEW {
  UINTN Offset;  // of the record in the image
  UINT32 BbsType;
  UINT16* Entries;
  UINT16 Count;
};
// The group at `offset`: none when its record does not fit, its Length is below one entry or odd,
// or its entries run past the end of the image.
std::optional<LEGACY_GROUP_VIEW> LegacyGroupAt(std::span<UINT8> image, UINTN offset);

// gLegacyBios and LocateLegacyBios are declared for the setup core in
// core/post/boot_flow_services.h; gCurrentLegacyGroup in core/variables/defaults.h.

// Rebuilds LegacyDevOrder against BootOrder and fills every legacy option's device list; then
// records the number of groups in "LegacyDev". Without a Legacy BIOS only the count is written.
void BuildLegacyGroups();

// Whether a stored group belongs to the option: its Boot#### holds nothing after the BBS node,
// or the device path after it is the group's first device's.
bool LegacyGroupMatchesOption(const BOOT_OPTION& option, EFI_HANDLE firstDeviceHandle);
// A device with no handle, no device path, or a path listed in DisabledDevs.
bool IsLegacyDeviceDisabled(const BBS_TABLE& entry);
// What the device's path says it is ("SATA 2", "USB 3" ...), a pool string; null when nothing.
CHAR16* LegacyDeviceText(EFI_HANDLE device, UINT16 bbsIndex, std::span<const HDD_INFO> hddInfo);

// The name of the group's first device in the cached order, "Disabled in BBS Order" when that is
// disabled, the option's description when the device is unknown; null for a malformed group.
const CHAR16* LegacyGroupGetName(const BOOT_OPTION& option);
bool LegacyDeviceIsDisabled(const BOOT_OPTION& option, UINT16 deviceIndex, bool checkOrder);
// Makes the n-th legacy option that is not hidden (table order) the current group.
void SelectLegacyGroup(UINT16 n);

// Before a legacy boot: every device not told otherwise becomes unprioritised, then the
// enabled devices of the option's group (or, with the rest of BootOrder, of every legacy option
// in it) get 0, 1, 2 ... in their stored order; disabled ones are not booted.
EFI_STATUS SetBbsPrioritiesForBoot(const BOOT_OPTION& option, const UINT16* remainingOrder, UINTN remainingCount);
// Before booting one device of a group: it gets 0, every other enabled device of BootOrder's
// groups 1, 2 ...
EFI_STATUS SetBbsPrioritiesForDevice(const BOOT_OPTION& option, UINT16 deviceIndex);
