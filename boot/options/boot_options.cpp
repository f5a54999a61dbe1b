#include "boot/options/boot_options.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "boot/legacy/legacy_groups.h"
#include "boot/options/cached_variables.h"
#include "boot/options/key_options.h"
#include "boot/options/load_option.h"
#include "boot/options/option_names.h"
#include "boot/options/option_save.h"
#include "core/post/boot_flow.h"
#include "core/support/device_path.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/support/wide_string.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "uefi/load_option.h"
#include "uefi/protocol/block_io.h"
#include "uefi/runtime_services.h"

BOOT_OPTION_TABLE gBootOptionTable{};
BOOT_OPTION_TABLE gDriverOptionTable{};
UINT16 gBootDisabledValue = 0xFFFF;
UINT16 gDriverDisabledValue = 0xFFFF;

namespace {

constexpr EFI_GUID BOOT_MANAGER_VARIABLE_GUID = {
    0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};
constexpr EFI_GUID BOOT_NOW_COUNT_VARIABLE_GUID = {
    0x052E6EB0, 0xF240, 0x42C5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xC6, 0xB4}};
constexpr EFI_GUID DRIVER_MANAGER_VARIABLE_GUID = {
    0xC0B4FB05, 0x15E5, 0x4588, {0x9F, 0xE9, 0xB3, 0xD3, 0x9C, 0x06, 0x77, 0x15}};

constexpr UINTN kTableGrowth = 10;
constexpr UINT32 kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// A BIOS boot specification node; its type is compared without the top bit.
constexpr UINT8 kBbsDeviceSubType = 0x01;
// Type 5 nodes of this subtype also mark storage whose size is shown.
constexpr UINT8 kBbsStorageSubType = 0x09;
constexpr UINT32 kBlockSizeUnknown = 0xFFFF;
constexpr UINTN kSizeTextBytes = 40;

struct TABLE_CAPACITY {
  UINTN Boot = 0;
  UINTN Driver = 0;
} gCapacity;

void FreeOption(BOOT_OPTION* option) {
  FreePoolAndClear(&option->Description);
  FreePoolAndClear(&option->FilePath);
  FreePoolAndClear(&option->OptionalData);
  FreePoolAndClear(&option->Devices);
}

void FreeTable(BOOT_OPTION_TABLE* table, UINTN* capacity) {
  for (UINTN i = 0; i < table->Count; ++i) FreeOption(&table->Options[i]);
  FreePoolAndClear(&table->Options);
  table->Count = 0;
  *capacity = 0;
}

bool GrowTable(BOOT_OPTION_TABLE* table, UINTN* capacity) {
  if (table->Count < *capacity) return true;
  const UINTN grown = *capacity + kTableGrowth;
  void* options = MemReallocate(table->Options, *capacity * sizeof(BOOT_OPTION), grown * sizeof(BOOT_OPTION));
  if (!options) return false;
  table->Options = static_cast<BOOT_OPTION*>(options);
  *capacity = grown;
  return true;
}

void ShrinkTable(BOOT_OPTION_TABLE* table, UINTN* capacity) {
  if (table->Count == *capacity) return;
  if (table->Count == 0) {
    FreePoolAndClear(&table->Options);
    *capacity = 0;
    return;
  }
  void* options = MemReallocate(table->Options, *capacity * sizeof(BOOT_OPTION), table->Count * sizeof(BOOT_OPTION));
  if (!options) return;
  table->Options = static_cast<BOOT_OPTION*>(options);
  *capacity = table->Count;
}

BOOT_OPTION* FindIn(const BOOT_OPTION_TABLE& table, UINT16 optionNumber) {
  for (UINTN i = 0; i < table.Count; ++i) {
    if (table.Options[i].OptionNumber == optionNumber) return &table.Options[i];
  }
  return nullptr;
}

// A description with the size text appended after its trailing spaces.
CHAR16* WithSizeText(const CHAR16* description, const CHAR16* sizeText) {
  UINTN length = WideStrLen(description);
  while (length > 0 && description[length - 1] == u' ') --length;
  const UINTN sizeLength = WideStrLen(sizeText);
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed((length + sizeLength + 1) * sizeof(CHAR16)));
  if (!text) return nullptr;
  std::memcpy(text, description, length * sizeof(CHAR16));
  std::memcpy(text + length, sizeText, sizeLength * sizeof(CHAR16));
  return text;
}

// The record of one parsed load option, with pool copies of its parts; false when the pool
// has no room.
bool FillOption(BOOT_OPTION* option, UINT16 number, const LOAD_OPTION_VIEW& view, bool isBoot) {
  *option = BOOT_OPTION{};
  option->OptionNumber = number;
  option->Attributes = view.Attributes;
  option->Description = static_cast<CHAR16*>(PoolDuplicate(view.Description.data(), view.Description.size()));
  option->FilePath = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(PoolDuplicate(view.FilePath.data(), view.FilePath.size()));
  if (!view.OptionalData.empty()) {
    option->OptionalData = PoolDuplicate(view.OptionalData.data(), view.OptionalData.size());
    option->OptionalDataSize = view.OptionalData.size();
  }
  if (!option->Description || !option->FilePath || (!view.OptionalData.empty() && !option->OptionalData)) {
    FreeOption(option);
    return false;
  }
  if (!isBoot) return true;
  const PoolPtr<CHAR16> sizeText(BootDeviceSizeText(option->FilePath));
  if (!sizeText) return true;
  if (CHAR16* described = WithSizeText(option->Description, sizeText.Get())) {
    FreePool(option->Description);
    option->Description = described;
  }
  return true;
}

// Reads one Boot#### or Driver#### into its table. A variable that cannot be read or parsed,
// or a number the table already has (the same option under another spelling), is skipped.
EFI_STATUS LoadOption(const CHAR16* name, UINT16 number, bool isBoot) {
  BOOT_OPTION_TABLE* table = isBoot ? &gBootOptionTable : &gDriverOptionTable;
  UINTN* capacity = isBoot ? &gCapacity.Boot : &gCapacity.Driver;
  if (FindIn(*table, number)) return EFI_SUCCESS;
  UINTN size = 0;
  const PoolPtr<UINT8> value(static_cast<UINT8*>(VarGetAllocated(name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size)));
  if (!value) return EFI_SUCCESS;
  const auto view = ParseLoadOption(Bytes(value.Get(), size));
  if (!view) return EFI_SUCCESS;
  if (!GrowTable(table, capacity)) return EFI_UNSUPPORTED;
  if (FillOption(&table->Options[table->Count], number, *view, isBoot)) ++table->Count;
  return EFI_SUCCESS;
}

EFI_STATUS LoadNamedVariable(const CHAR16* name, UINTN size) {
  UINT16 number = 0;
  if (ParseOptionName(name, size, kBootPrefix, &number)) return LoadOption(name, number, true);
  if (ParseOptionName(name, size, kDriverPrefix, &number)) return LoadOption(name, number, false);
  if (ParseOptionName(name, size, kKeyPrefix, &number)) LoadKeyOption(name);
  return EFI_SUCCESS;
}

EFI_STATUS LoadAllOptions() {
  EFI_STATUS status = EFI_SUCCESS;
  ForEachGlobalVariableName([&status](const CHAR16* name, UINTN size) {
    status = LoadNamedVariable(name, size);
    return !EFI_ERROR(status);
  });
  return status;
}

// The first entry of BootOrder as setup holds it, else as stored.
bool FirstBootOrderEntry(UINT16* first) {
  if (const auto cached = CachedVariable(VAR_INDEX_BOOT_ORDER)) {
    if (cached->size() < sizeof(UINT16)) return false;
    std::memcpy(first, cached->data(), sizeof(*first));
    return true;
  }
  UINTN size = 0;
  const PoolPtr<void> stored(VarGetAllocated(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size));
  if (!stored || size < sizeof(*first)) return false;
  std::memcpy(first, stored.Get(), sizeof(*first));
  return true;
}

EFI_STATUS LoadFirstBootOrderOption() {
  UINT16 number = 0;
  if (!FirstBootOrderEntry(&number)) return EFI_SUCCESS;
  CHAR16 name[kOptionNameCharacters];
  OptionVariableName(name, kBootPrefix, number);
  return LoadOption(name, number, true);
}

UINT16 DisabledValueFor(const BOOT_OPTION_TABLE& table) {
  UINT16 candidate = 0xFFFF;
  while (candidate > 0 && FindIn(table, candidate)) --candidate;
  return candidate;
}

bool IsActive(const BOOT_OPTION& option) { return (option.Attributes & LOAD_OPTION_ACTIVE) != 0; }

bool Contains(const UINT16* list, UINTN count, UINT16 number) {
  for (UINTN i = 0; i < count; ++i) {
    if (list[i] == number) return true;
  }
  return false;
}

// The stored order's active options first, then the active options it misses and then the
// inactive ones, in table order; hidden options last. Numbers without an option, inactive
// ones and repeats are dropped from the stored order. *count gets the table's count.
PoolPtr<UINT16> RepairedOrder(const BOOT_OPTION_TABLE& table, const CHAR16* orderName, UINTN* count) {
  *count = 0;
  PoolPtr<UINT16> order(static_cast<UINT16*>(PoolAllocZeroed((table.Count + 1) * sizeof(UINT16))));
  if (!order) return order;
  UINTN storedSize = 0;
  const PoolPtr<UINT8> stored(
      static_cast<UINT8*>(VarGetAllocated(orderName, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &storedSize)));
  UINTN length = 0;
  ByteReader in(Bytes(stored.Get(), stored ? storedSize : 0));
  while (in.Remaining() >= sizeof(UINT16) && length < table.Count) {
    const UINT16 number = in.Read<UINT16>();
    const BOOT_OPTION* option = FindIn(table, number);
    if (option && IsActive(*option) && !Contains(order.Get(), length, number)) order.Get()[length++] = number;
  }
  for (const bool active : {true, false}) {
    for (UINTN i = 0; i < table.Count; ++i) {
      const BOOT_OPTION& option = table.Options[i];
      if (IsActive(option) == active && !Contains(order.Get(), length, option.OptionNumber)) {
        order.Get()[length++] = option.OptionNumber;
      }
    }
  }
  SinkHiddenOptions(order.Get(), length, table);
  *count = length;
  return order;
}

void SetCount(const CHAR16* name, const EFI_GUID& guid, UINTN count) {
  const UINT16 value = static_cast<UINT16>(count);
  gRT->SetVariable(name, &guid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(value), &value);
}

EFI_STATUS RepairOrder(const BOOT_OPTION_TABLE& table, const CHAR16* orderName) {
  UINTN count = 0;
  const PoolPtr<UINT16> order = RepairedOrder(table, orderName, &count);
  if (!order) return EFI_OUT_OF_RESOURCES;
  return gRT->SetVariable(orderName, &EFI_GLOBAL_VARIABLE_GUID, kOrderAttributes, count * sizeof(UINT16), order.Get());
}

void RepairBootOrder() {
  RepairOrder(gBootOptionTable, u"BootOrder");
  BuildLegacyGroups();
  VarCacheReloadVariable(VAR_INDEX_BOOT_ORDER);
  VarCacheReloadVariable(VAR_INDEX_LEGACY_ORDER);
  SetCount(u"BootManager", BOOT_MANAGER_VARIABLE_GUID, gBootOptionTable.Count);
  SetCount(u"BootNowCount", BOOT_NOW_COUNT_VARIABLE_GUID, BootListCount());
}

void RepairDriverOrder() {
  RepairOrder(gDriverOptionTable, u"DriverOrder");
  SetCount(u"DriverManager", DRIVER_MANAGER_VARIABLE_GUID, gDriverOptionTable.Count);
  VarCacheReloadVariable(VAR_INDEX_DRIVER_ORDER);
}

// A boot that ends after the first BootOrder option needs only that option.
bool BootFlowIsFirstOptionOnly() {
  UINT32 flow = 0;
  UINTN size = sizeof(flow);
  const EFI_STATUS status = gRT->GetVariable(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID, nullptr, &size, &flow);
  return !EFI_ERROR(status) && size == sizeof(flow) && flow == BootFlow::EndAfterFirstBoot;
}

// The options in the order the boot list walks them, each once. In BootOrder order: the cached
// BootOrder's numbers up to its first "Disabled" value (numbers without an option and repeats
// skipped), then each option it did not name. False without a cached BootOrder.
bool BootListOrder(bool inBootOrder, std::vector<const BOOT_OPTION*>* walk) {
  const BOOT_OPTION_TABLE& table = gBootOptionTable;
  const auto walked = [walk](const BOOT_OPTION* option) {
    return std::find(walk->begin(), walk->end(), option) != walk->end();
  };
  walk->reserve(table.Count);
  if (inBootOrder) {
    const auto cached = CachedVariable(VAR_INDEX_BOOT_ORDER);
    if (!cached) return false;
    ByteReader in(*cached);
    while (in.Remaining() >= sizeof(UINT16) && walk->size() < table.Count) {
      const UINT16 number = in.Read<UINT16>();
      if (number == gBootDisabledValue) break;
      const BOOT_OPTION* option = FindIn(table, number);
      if (option && !walked(option)) walk->push_back(option);
    }
  }
  for (UINTN i = 0; i < table.Count; ++i) {
    if (!walked(&table.Options[i])) walk->push_back(&table.Options[i]);
  }
  return true;
}

UINT16 EntriesOf(const BOOT_OPTION& option) { return BootOptionIsLegacyGroup(option) ? option.DeviceCount : 1; }

// Whether a node marks storage whose size the boot option's name shows.
bool IsSizedStorageNode(const EFI_DEVICE_PATH_PROTOCOL& node) {
  if (node.Type == DevicePathType::Messaging) {
    return node.SubType == MessagingSubType::Atapi || node.SubType == MessagingSubType::Usb ||
           node.SubType == MessagingSubType::Sata || node.SubType == MessagingSubType::NvmExpress;
  }
  return node.Type == DevicePathType::BiosBootSpec && node.SubType == kBbsStorageSubType;
}

EFI_BLOCK_IO_PROTOCOL* BlockIoOf(EFI_HANDLE handle) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(handle, &EFI_BLOCK_IO_PROTOCOL_GUID, &interface))) return nullptr;
  return static_cast<EFI_BLOCK_IO_PROTOCOL*>(interface);
}

// Ends a path in place before the last of the nodes in its first prefix bytes; false when no
// node would be left.
bool CutLastNode(EFI_DEVICE_PATH_PROTOCOL* path, UINTN prefix) {
  auto* bytes = reinterpret_cast<UINT8*>(path);
  const auto nodeAt = [bytes](UINTN offset) { return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(bytes + offset); };
  UINTN last = 0;
  for (UINTN at = 0; at < prefix; at += DevicePathNodeLength(nodeAt(at))) last = at;
  if (last == 0) return false;
  *nodeAt(last) = EFI_DEVICE_PATH_PROTOCOL{DevicePathType::End, EndSubType::Entire, {kDevicePathEndLength, 0}};
  return true;
}

// The Block I/O of the whole disk that a path leads to: for a partition, nodes are taken off
// the end of the partition's path until it names a Block I/O that is not a partition.
EFI_BLOCK_IO_PROTOCOL* WholeDiskBlockIo(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> path(DevicePathDuplicate(devicePath));
  if (!path) return nullptr;
  for (;;) {
    EFI_DEVICE_PATH_PROTOCOL* remaining = path.Get();
    EFI_HANDLE handle = nullptr;
    if (EFI_ERROR(gBS->LocateDevicePath(&EFI_BLOCK_IO_PROTOCOL_GUID, &remaining, &handle))) return nullptr;
    EFI_BLOCK_IO_PROTOCOL* blockIo = BlockIoOf(handle);
    if (!blockIo || !blockIo->Media) return nullptr;
    if (!blockIo->Media->LogicalPartition) return blockIo;
    // The located handle's own path is what comes before `remaining`.
    const auto prefix = static_cast<UINTN>(reinterpret_cast<UINT8*>(remaining) - reinterpret_cast<UINT8*>(path.Get()));
    if (!CutLastNode(path.Get(), prefix)) return nullptr;
  }
}

}  // namespace

EFI_STATUS LoadBootOptions() {
  FreeBootOptions();
  ForgetDeletedOptions();
  ResetKeyOptions();
  const bool firstOnly = BootFlowIsFirstOptionOnly();
  const EFI_STATUS status = firstOnly ? LoadFirstBootOrderOption() : LoadAllOptions();
  gBootDisabledValue = DisabledValueFor(gBootOptionTable);
  gDriverDisabledValue = DisabledValueFor(gDriverOptionTable);
  ShrinkTable(&gBootOptionTable, &gCapacity.Boot);
  ShrinkTable(&gDriverOptionTable, &gCapacity.Driver);
  ShrinkKeyOptions();
  if (EFI_ERROR(status) || firstOnly) return status;
  RepairBootOrder();
  RepairDriverOrder();
  return EFI_SUCCESS;
}

void FreeBootOptions() {
  FreeTable(&gBootOptionTable, &gCapacity.Boot);
  FreeTable(&gDriverOptionTable, &gCapacity.Driver);
  gBootDisabledValue = 0xFFFF;
  gDriverDisabledValue = 0xFFFF;
}

bool BootOptionTableRemove(BOOT_OPTION_TABLE* table, UINT16 optionNumber) {
  BOOT_OPTION* option = FindIn(*table, optionNumber);
  if (!option) return false;
  FreeOption(option);
  const UINTN at = static_cast<UINTN>(option - table->Options);
  std::memmove(option, option + 1, (table->Count - at - 1) * sizeof(BOOT_OPTION));
  --table->Count;
  return true;
}

BOOT_OPTION* BootOptionFind(UINT16 optionNumber) { return FindIn(gBootOptionTable, optionNumber); }
BOOT_OPTION* DriverOptionFind(UINT16 optionNumber) { return FindIn(gDriverOptionTable, optionNumber); }

bool BootOptionIsLegacyGroup(const BOOT_OPTION& option) {
  return option.FilePath && (option.FilePath->Type & 0x7F) == DevicePathType::BiosBootSpec &&
         option.FilePath->SubType == kBbsDeviceSubType;
}

bool BootOptionIsHidden(const BOOT_OPTION& option) { return (option.Attributes & LOAD_OPTION_HIDDEN) != 0; }

// A legacy group is named after its devices' kind by the legacy order module, which is not
// there yet: until it is, the group shows its stored description.
const CHAR16* BootOptionGetName(const BOOT_OPTION& option) {
  return BootOptionIsLegacyGroup(option) ? LegacyGroupGetName(option) : option.Description;
}

bool BootOptionIsDisabled(const BOOT_OPTION& option, bool checkOrder) {
  if (!checkOrder) return !IsActive(option);
  const auto cached = CachedVariable(VAR_INDEX_BOOT_ORDER);
  if (!cached) return true;
  ByteReader in(*cached);
  for (UINTN i = 0; i < gBootOptionTable.Count && in.Remaining() >= sizeof(UINT16); ++i) {
    if (in.Read<UINT16>() == option.OptionNumber) return false;
  }
  return true;
}

UINT16 BootListCount() {
  UINTN count = 0;
  for (UINTN i = 0; i < gBootOptionTable.Count; ++i) count += EntriesOf(gBootOptionTable.Options[i]);
  return static_cast<UINT16>(count);
}

BOOT_LIST_ENTRY BootListGetEntry(UINT16 index, bool inBootOrder) {
  std::vector<const BOOT_OPTION*> walk;
  if (!BootListOrder(inBootOrder, &walk)) return {nullptr, kNoLegacyDevice};
  UINTN first = 0;
  for (const BOOT_OPTION* option : walk) {
    const UINT16 entries = EntriesOf(*option);
    if (index < first + entries) {
      const bool group = BootOptionIsLegacyGroup(*option);
      return {option, group ? static_cast<UINT16>(index - first) : kNoLegacyDevice};
    }
    first += entries;
  }
  return {nullptr, kNoLegacyDevice};
}

const CHAR16* BootListGetEntryName(UINT16 index, bool inBootOrder) {
  const BOOT_LIST_ENTRY entry = BootListGetEntry(index, inBootOrder);
  if (!entry.Option || BootOptionIsHidden(*entry.Option)) return nullptr;
  if (entry.Device != kNoLegacyDevice)
    return entry.Option->Devices ? entry.Option->Devices[entry.Device].Name : nullptr;
  return BootOptionGetName(*entry.Option);
}

bool BootListIsEntryDisabled(UINT16 index, bool inBootOrder, bool checkOrder) {
  const BOOT_LIST_ENTRY entry = BootListGetEntry(index, inBootOrder);
  if (!entry.Option) return true;
  if (entry.Device != kNoLegacyDevice) return LegacyDeviceIsDisabled(*entry.Option, entry.Device, checkOrder);
  return BootOptionIsDisabled(*entry.Option, checkOrder);
}

CHAR16* BootDeviceSizeText(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  const UINTN size = DevicePathSize(devicePath);
  const auto* bytes = reinterpret_cast<const UINT8*>(devicePath);
  for (UINTN at = 0; at + sizeof(EFI_DEVICE_PATH_PROTOCOL) <= size;) {
    const auto* node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(bytes + at);
    if (IsDevicePathEnd(node)) break;
    if (IsSizedStorageNode(*node)) {
      if (CHAR16* text = DeviceSizeText(devicePath)) return text;
    }
    at += DevicePathNodeLength(node);
  }
  return nullptr;
}

CHAR16* DeviceSizeText(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  const EFI_BLOCK_IO_PROTOCOL* blockIo = WholeDiskBlockIo(devicePath);
  if (!blockIo || !blockIo->Media->MediaPresent || blockIo->Media->BlockSize == kBlockSizeUnknown) return nullptr;
  const UINT64 megabytes = (UINT64{blockIo->Media->BlockSize} * (blockIo->Media->LastBlock + 1)) >> 20;
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(kSizeTextBytes));
  if (text) WideSPrint(text, kSizeTextBytes, u" (%ldMB) ", megabytes);
  return text;
}

void SinkHiddenOptions(UINT16* order, UINTN count, const BOOT_OPTION_TABLE& table) {
  const auto hidden = [&table](UINT16 number) {
    const BOOT_OPTION* option = FindIn(table, number);
    return option && BootOptionIsHidden(*option);
  };
  for (UINTN i = 0; i < count; ++i) {
    if (!hidden(order[i])) continue;
    UINTN next = i + 1;
    while (next < count && hidden(order[next])) ++next;
    if (next == count) return;
    // Move the next visible option up to i, keeping the hidden run's order behind it.
    const UINT16 visible = order[next];
    std::memmove(&order[i + 1], &order[i], (next - i) * sizeof(UINT16));
    order[i] = visible;
  }
}
