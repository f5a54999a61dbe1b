// The boot option manager's tables: every Boot#### and Driver#### load option read into memory
// once per boot flow, the boot list derived from them (a legacy group stands for its devices),
// and the repair of BootOrder and DriverOrder against the options that exist.
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

constexpr UINTN kLegacyDeviceNameCharacters = 51;  // with the terminator

// One device of a legacy group, filled by the legacy order module.
struct LEGACY_DEVICE_ENTRY {
  UINT16 BbsIndex;
  CHAR16 Name[kLegacyDeviceNameCharacters];
};

// One load option. Every pointer is a pool copy owned by the table.
struct BOOT_OPTION {
  UINT16 OptionNumber;                 // the #### of the variable name
  UINT32 Attributes;                   // LOAD_OPTION_ACTIVE, LOAD_OPTION_HIDDEN, ...; written back on save
  CHAR16* Description;                 // for a boot option on a storage device, with its size appended
  EFI_DEVICE_PATH_PROTOCOL* FilePath;  // the whole FilePathList
  void* OptionalData;                  // null when there is none
  UINT64 OptionalDataSize;
  UINT64 LegacyGroupOffset;  // legacy groups: of the group in the cached LegacyDevOrder
  UINT16 DeviceCount;        // legacy groups: entries of Devices
  LEGACY_DEVICE_ENTRY* Devices;
};

struct BOOT_OPTION_TABLE {
  UINTN Count;
  BOOT_OPTION* Options;  // in the order the variables were enumerated
};

extern BOOT_OPTION_TABLE gBootOptionTable;
extern BOOT_OPTION_TABLE gDriverOptionTable;
// The number that stands for "Disabled" in cached order lists: counting down from 0xFFFF,
// the first that no option of the table uses.
extern UINT16 gBootDisabledValue;
extern UINT16 gDriverDisabledValue;

// Builds both tables from the variables, then repairs BootOrder and DriverOrder and publishes
// the option counts. EFI_UNSUPPORTED when a table cannot grow (it keeps what was read).
EFI_STATUS LoadBootOptions();
// Frees both tables.
void FreeBootOptions();

// Takes an option out of a table, keeping the order of the others; false when it has none.
bool BootOptionTableRemove(BOOT_OPTION_TABLE* table, UINT16 optionNumber);

// Null for a number that no option has.
BOOT_OPTION* BootOptionFind(UINT16 optionNumber);
BOOT_OPTION* DriverOptionFind(UINT16 optionNumber);

// Whether the option's first device-path node is a BIOS boot specification node.
bool BootOptionIsLegacyGroup(const BOOT_OPTION& option);
bool BootOptionIsHidden(const BOOT_OPTION& option);
const CHAR16* BootOptionGetName(const BOOT_OPTION& option);
// With checkOrder false, whether the option is inactive; with it true, whether its number is
// missing from the first (option count) entries of the cached BootOrder (true without one).
bool BootOptionIsDisabled(const BOOT_OPTION& option, bool checkOrder);

// The boot list: a legacy group counts as its devices, every other option as one entry.
UINT16 BootListCount();

constexpr UINT16 kNoLegacyDevice = 0xFFFF;

// What entry `index` of the boot list is: its option and, inside a legacy group, the device.
// Naming, disabling and booting an index all go through this one walk, so a caller boots the
// option it showed. With inBootOrder the options follow the cached BootOrder up to its first
// "Disabled" value, then every option it left out, in table order; else the table order.
// Option is null past the end, or in BootOrder order without a cached BootOrder.
struct BOOT_LIST_ENTRY {
  const BOOT_OPTION* Option;
  UINT16 Device;  // kNoLegacyDevice, or the position in the group's Devices
};
BOOT_LIST_ENTRY BootListGetEntry(UINT16 index, bool inBootOrder);

// Null past the end and for a hidden option.
const CHAR16* BootListGetEntryName(UINT16 index, bool inBootOrder);
// True past the end and without a cached BootOrder when it is asked for.
bool BootListIsEntryDisabled(UINT16 index, bool inBootOrder, bool checkOrder);

// " (<n>MB) " for a boot option on a storage device (ATAPI, USB, SATA, NVMe or a BIOS boot
// specification node in its path) whose media is present; null otherwise. A pool string.
CHAR16* BootDeviceSizeText(const EFI_DEVICE_PATH_PROTOCOL* devicePath);
CHAR16* DeviceSizeText(const EFI_DEVICE_PATH_PROTOCOL* devicePath);

// Orders an option list so that every option that is not hidden comes before the hidden ones,
// keeping the relative order within both.
void SinkHiddenOptions(UINT16* order, UINTN count, const BOOT_OPTION_TABLE& table);
