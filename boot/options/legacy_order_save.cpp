// Saving the cached LegacyDevOrder and building it from the platform's default, for the legacy
// options of BootOrder. Without the Legacy BIOS protocol no device path of a BBS entry can be
// found, so DisabledDevs then lists none.
#include <cstring>
#include <vector>

#include "boot/options/boot_options.h"
#include "core/support/device_path.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/variables/defaults.h"
#include "core/variables/legacy_order.h"
#include "core/variables/order_save.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

namespace {

constexpr EFI_GUID kDisabledDevsGuid = {0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};
constexpr EFI_GUID BOOT_ORDER_CHANGED_SIGNAL = {
    0x1B6BC809, 0xC986, 0x4937, {0x93, 0x4F, 0x1E, 0xA5, 0x86, 0x22, 0xFE, 0x50}};
constexpr UINT32 kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kDisabledDevsAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINTN kBbsNodeDeviceTypeAt = 4;

std::vector<UINT16> StoredBootOrder() {
  UINTN size = 0;
  const PoolPtr<UINT8> order(
      static_cast<UINT8*>(VarGetAllocated(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size)));
  std::vector<UINT16> numbers;
  ByteReader in(Bytes(order.Get(), order ? size : 0));
  while (in.Remaining() >= sizeof(UINT16)) numbers.push_back(in.Read<UINT16>());
  return numbers;
}

// The legacy options of BootOrder, in its order, up to the first entry without an option.
std::vector<BOOT_OPTION*> LegacyOptionsInBootOrder() {
  std::vector<BOOT_OPTION*> options;
  for (const UINT16 number : StoredBootOrder()) {
    BOOT_OPTION* option = BootOptionFind(number);
    if (!option) break;
    if (BootOptionIsLegacyGroup(*option)) options.push_back(option);
  }
  return options;
}

UINT16 BbsDeviceType(const BOOT_OPTION& option) {
  UINT16 type = 0;
  if (DevicePathNodeLength(option.FilePath) >= kBbsNodeDeviceTypeAt + sizeof(type)) {
    std::memcpy(&type, reinterpret_cast<const UINT8*>(option.FilePath) + kBbsNodeDeviceTypeAt, sizeof(type));
  }
  return type;
}

bool Contains(const std::vector<UINT16>& entries, UINT16 value) {
  for (const UINT16 entry : entries) {
    if (entry == value) return true;
  }
  return false;
}

// The group of the cache that belongs to an option: the one at its offset, else the next one
// in the cache's order.
const LEGACY_GROUP* GroupOf(const BOOT_OPTION& option, const std::vector<LEGACY_GROUP>& groups, UINTN next) {
  for (const LEGACY_GROUP& group : groups) {
    if (option.DeviceCount && group.Offset == option.LegacyGroupOffset) return &group;
  }
  return next < groups.size() ? &groups[next] : nullptr;
}

// What the save of one group collects: the stored and the cached form, and the device paths of
// the disabled devices.
struct LEGACY_SAVE {
  std::vector<UINT8> Stored;
  std::vector<UINT8> Cached;
  std::vector<UINT8> DisabledPaths;
  BBS_TABLE_VIEW Bbs;
  bool HaveBbs;
};

void AppendDevicePath(LEGACY_SAVE* save, UINT16 bbsIndex) {
  if (!save->HaveBbs) return;
  EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  const EFI_HANDLE handle = BbsEntryHandle(save->Bbs, bbsIndex);
  if (!handle ||
      EFI_ERROR(gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, reinterpret_cast<void**>(&path))))
    return;
  const auto* bytes = reinterpret_cast<const UINT8*>(path);
  save->DisabledPaths.insert(save->DisabledPaths.end(), bytes, bytes + DevicePathSize(path));
}

// The stored form of a group: each device of the option missing from the cached entries takes
// a "Disabled" place, flagged with its index. A place no known device takes keeps what the
// stored variable has there when that is a disabled device.
std::vector<UINT16> StoredEntries(const BOOT_OPTION& option, const LEGACY_GROUP& group, const LEGACY_GROUP* previous,
                                  LEGACY_SAVE* save) {
  std::vector<UINT16> stored = group.Entries;
  UINTN next = 0;
  for (UINT16 d = 0; d < option.DeviceCount; ++d) {
    const UINT16 bbsIndex = option.Devices[d].BbsIndex;
    if (Contains(group.Entries, bbsIndex)) continue;
    while (next < stored.size() && stored[next] != gBootDisabledValue) ++next;
    if (next == stored.size()) break;
    stored[next++] = static_cast<UINT16>(kLegacyDeviceDisabledFlag | bbsIndex);
    AppendDevicePath(save, bbsIndex);
  }
  for (UINTN k = 0; k < stored.size(); ++k) {
    if (stored[k] != gBootDisabledValue) continue;
    if (previous && k < previous->Entries.size() && previous->Entries[k] >= kLegacyDeviceDisabledFloor)
      stored[k] = previous->Entries[k];
  }
  return stored;
}

void AppendGroup(std::vector<UINT8>* image, UINT32 type, const std::vector<UINT16>& entries) {
  const LEGACY_DEV_ORDER_GROUP header{type, static_cast<UINT16>(sizeof(UINT16) * (entries.size() + 1))};
  const auto* head = reinterpret_cast<const UINT8*>(&header);
  image->insert(image->end(), head, head + sizeof(header));
  const auto* body = reinterpret_cast<const UINT8*>(entries.data());
  image->insert(image->end(), body, body + entries.size() * sizeof(UINT16));
}

void SignalWhenChanged(const void* stored, UINTN storedSize, const std::vector<UINT8>& image) {
  if (!stored || storedSize != image.size() || std::memcmp(stored, image.data(), image.size()) != 0)
    SignalProtocolGuid(&BOOT_ORDER_CHANGED_SIGNAL);
}

}  // namespace

EFI_STATUS SaveLegacyDevOrder(VAR_CACHE_ENTRY* cacheEntry) {
  if (!cacheEntry || !cacheEntry->Buffer) return EFI_SUCCESS;
  const std::vector<BOOT_OPTION*> options = LegacyOptionsInBootOrder();
  if (options.empty()) return EFI_SUCCESS;
  UINT32 attributes = 0;
  UINTN storedSize = 0;
  const PoolPtr<UINT8> stored(
      static_cast<UINT8*>(VarGetAllocated(u"LegacyDevOrder", &LEGACY_DEV_ORDER_GUID, &attributes, &storedSize)));
  if (!stored) attributes = kOrderAttributes;
  const std::vector<LEGACY_GROUP> storedGroups = LegacyDevOrderGroups(Bytes(stored.Get(), stored ? storedSize : 0));
  const std::vector<LEGACY_GROUP> groups =
      LegacyDevOrderGroups(Bytes(static_cast<const UINT8*>(cacheEntry->Buffer), cacheEntry->Size));

  LEGACY_SAVE save{};
  save.HaveBbs = !EFI_ERROR(LegacyBbsTable(&save.Bbs));
  for (UINTN n = 0; n < options.size(); ++n) {
    BOOT_OPTION& option = *options[n];
    const LEGACY_GROUP* group = GroupOf(option, groups, n);
    if (!group) break;
    const LEGACY_GROUP* previous = n < storedGroups.size() ? &storedGroups[n] : nullptr;
    option.LegacyGroupOffset = save.Cached.size();
    AppendGroup(&save.Stored, group->DeviceType, StoredEntries(option, *group, previous, &save));
    AppendGroup(&save.Cached, group->DeviceType, group->Entries);
  }
  if (save.Cached.empty()) return EFI_SUCCESS;

  void* cached = PoolDuplicate(save.Cached.data(), save.Cached.size());
  if (!cached) return EFI_OUT_OF_RESOURCES;
  FreePool(cacheEntry->Buffer);
  *cacheEntry = {cached, save.Cached.size()};
  SignalWhenChanged(stored.Get(), storedSize, save.Stored);
  EFI_STATUS status =
      gRT->SetVariable(u"LegacyDevOrder", &LEGACY_DEV_ORDER_GUID, attributes, save.Stored.size(), save.Stored.data());
  const EFI_STATUS paths = gRT->SetVariable(u"DisabledDevs", &kDisabledDevsGuid, kDisabledDevsAttributes,
                                            save.DisabledPaths.size(), save.DisabledPaths.data());
  // Deleting a DisabledDevs that does not exist is no failure.
  if (!EFI_ERROR(status) && EFI_ERROR(paths) && !(save.DisabledPaths.empty() && paths == EFI_NOT_FOUND)) status = paths;
  return status;
}

EFI_STATUS LoadDefaultLegacyDevOrder(VAR_CACHE_ENTRY* buffer, const VAR_CACHE_ENTRY& defaults) {
  if (!buffer || !defaults.Buffer || !defaults.Size) return EFI_INVALID_PARAMETER;
  const Bytes image(static_cast<const UINT8*>(defaults.Buffer), defaults.Size);
  const std::vector<LEGACY_GROUP> groups = LegacyDevOrderGroups(image);
  std::vector<UINT8> result;
  for (BOOT_OPTION* option : LegacyOptionsInBootOrder()) {
    const UINT16 type = BbsDeviceType(*option);
    for (const LEGACY_GROUP& group : groups) {
      if (group.DeviceType != type) continue;
      if (option->DeviceCount && !Contains(group.Entries, option->Devices[0].BbsIndex)) continue;
      option->LegacyGroupOffset = result.size();
      AppendGroup(&result, group.DeviceType, group.Entries);
      break;
    }
  }
  if (result.empty()) return EFI_NOT_FOUND;
  void* copy = PoolDuplicate(result.data(), result.size());
  if (!copy) return EFI_OUT_OF_RESOURCES;
  UINTN storedSize = 0;
  const PoolPtr<UINT8> stored(
      static_cast<UINT8*>(VarGetAllocated(u"LegacyDevOrder", &LEGACY_DEV_ORDER_GUID, nullptr, &storedSize)));
  SignalWhenChanged(stored.Get(), storedSize, result);
  FreePool(buffer->Buffer);
  *buffer = {copy, result.size()};
  return EFI_SUCCESS;
}

bool LegacyGroupRemember(UINT16* optionNumber) {
  const BOOT_OPTION* first = gBootOptionTable.Options;
  if (gCurrentLegacyGroup && first && gCurrentLegacyGroup >= first &&
      gCurrentLegacyGroup < first + gBootOptionTable.Count) {
    *optionNumber = gCurrentLegacyGroup->OptionNumber;
    return true;
  }
  gCurrentLegacyGroup = nullptr;
  return false;
}

void LegacyGroupRestore(UINT16 optionNumber) {
  gCurrentLegacyGroup = BootOptionFind(optionNumber);
  if (gCurrentLegacyGroup) VarCacheSetValue(VAR_INDEX_SELECTED_BOOT_OPTION, 0, sizeof(optionNumber), &optionNumber);
}
