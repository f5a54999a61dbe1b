#include "core/variables/defaults.h"

#include <algorithm>
#include <cstring>

#include "core/hooks/hooks.h"
#include "core/setup_data/setup_data.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/variables/nvar_store.h"
#include "runtime/bytes.h"

void* gStoredLanguage = nullptr;
UINTN gStoredLanguageSize = 0;
UINT8 gResetRequired = 0;
UINT8 gChangesSaved = 0;

namespace {

// Variables the user defaults do not carry: themselves, the legacy groups, the orders and the
// boot counts.
bool IsLeftOutOfUserDefaults(UINT32 index) {
  switch (index) {
    case VAR_INDEX_USER_DEFAULTS:
    case VAR_INDEX_LEGACY_GROUPS:
    case VAR_INDEX_BOOT_ORDER:
    case VAR_INDEX_LEGACY_ORDER:
    case VAR_INDEX_BOOT_COUNT:
    case VAR_INDEX_BOOT_NOW_COUNT: return true;
    default: return false;
  }
}

void FreeEntry(VAR_CACHE_ENTRY& entry) {
  FreePool(entry.Buffer);
  entry = {};
}

EFI_STATUS AllocateArray(VAR_CACHE_ENTRY** array, UINT32* count, UINT32 newCount) {
  VarCacheFreeArray(array, count);
  *array = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(newCount * sizeof(VAR_CACHE_ENTRY)));
  if (!*array) return EFI_OUT_OF_RESOURCES;
  *count = newCount;
  return EFI_SUCCESS;
}

// Lays a default store's value over an entry. The password fields keep the entry's bytes.
void OverlayEntry(UINT32 index, VAR_CACHE_ENTRY& entry, Bytes value) {
  if (value.empty()) return;
  if (entry.Size < value.size()) {
    void* copy = PoolDuplicate(value.data(), value.size());
    if (!copy) return;
    if (index == VAR_INDEX_PASSWORDS && entry.Buffer && entry.Size >= kPasswordFieldsBytes) {
      std::memcpy(copy, entry.Buffer, kPasswordFieldsBytes);
    }
    FreePool(entry.Buffer);
    entry = {copy, value.size()};
    return;
  }
  const UINTN kept = (index == VAR_INDEX_PASSWORDS) ? std::min<UINTN>(kPasswordFieldsBytes, value.size()) : 0;
  std::memcpy(static_cast<UINT8*>(entry.Buffer) + kept, value.data() + kept, value.size() - kept);
}

// The value of each variable of the list in a default store, laid over the array.
void OverlayDefaultStore(const CHAR16* storeName, VAR_CACHE_ENTRY* array, UINT32 count) {
  UINTN size = 0;
  const PoolPtr<UINT8> image(static_cast<UINT8*>(VarGetAllocated(storeName, &kDefaultsStoreGuid, nullptr, &size)));
  if (!image) return;
  const NVAR_STORE store = NvarInitStore(Bytes(image.Get(), size), 0);
  for (UINT32 i = 0; i < count; ++i) {
    const SETUP_VARIABLE* record = SetupVariableAt(i);
    if (!record) continue;
    CHAR16 name[kVariableNameCharacters];
    std::memcpy(name, record->Name, sizeof(name));
    name[kVariableNameCharacters - 1] = 0;
    UINTN nameLength = 0;
    const auto found = NvarFind(name, record->Guid, &nameLength, store);
    const auto value = found ? NvarGetData(*found, nameLength, store) : std::nullopt;
    if (value) OverlayEntry(i, array[i], *value);
  }
}

void ReplaceWithVariable(VAR_CACHE_ENTRY& entry, const CHAR16* name, const EFI_GUID& guid) {
  UINTN size = 0;
  void* value = VarGetAllocated(name, &guid, nullptr, &size);
  if (!value) return;
  FreePool(entry.Buffer);
  entry = {value, size};
}

// One record of the user defaults image, checked against what is left of it.
struct USER_DEFAULT {
  USER_DEFAULTS_RECORD Header;
  Bytes Data;
};

std::optional<USER_DEFAULT> ReadUserDefault(ByteReader& in) {
  const auto header = in.Read<USER_DEFAULTS_RECORD>();
  const Bytes data = in.ReadBytes(header.DataSize);
  if (!in.Ok()) return std::nullopt;
  return USER_DEFAULT{header, data};
}

bool RecordNames(const SETUP_VARIABLE& variable, const USER_DEFAULTS_RECORD& record) {
  // The record is packed: its GUID is compared as bytes.
  return std::memcmp(&variable.Guid, reinterpret_cast<const UINT8*>(&record) + offsetof(USER_DEFAULTS_RECORD, Guid),
                     sizeof(EFI_GUID)) == 0 &&
         std::memcmp(variable.Name, record.Name, sizeof(record.Name) - sizeof(CHAR16)) == 0;
}

void CopyIntoCache(UINT32 index, Bytes data) {
  if (data.empty()) return;
  VarCacheAccess(true, gVarCache, index, 0, data.size(), const_cast<UINT8*>(data.data()));
}

// The variable the record belongs to: its own index when that still fits, else the first of
// the same name, GUID and size.
std::optional<UINT32> UserDefaultTarget(const USER_DEFAULT& entry) {
  const UINT32 index = entry.Header.VariableIndex;
  const SETUP_VARIABLE* own = SetupVariableAt(index);
  if (own && index < gVarCacheCount && gVarCache[index].Size == entry.Header.DataSize &&
      RecordNames(*own, entry.Header)) {
    return index;
  }
  for (UINT32 i = 0; i < OffsetListCount(gVariableList); ++i) {
    const SETUP_VARIABLE* record = SetupVariableAt(i);
    if (record && record->Size == entry.Header.DataSize && RecordNames(*record, entry.Header)) return i;
  }
  return std::nullopt;
}

}  // namespace

void StoredLanguageRefresh() {
  FreePoolAndClear(&gStoredLanguage);
  gStoredLanguage = VarStoreRead(VAR_INDEX_LANGUAGE, &gStoredLanguageSize);
}

EFI_STATUS VarCacheBuildDefaults() {
  const UINT32 count = OffsetListCount(gVariableList);
  EFI_STATUS status = AllocateArray(&gVarCacheStdDefaults, &gVarCacheStdDefaultsCount, count);
  if (!EFI_ERROR(status)) status = AllocateArray(&gVarCacheMfgDefaults, &gVarCacheMfgDefaultsCount, count);
  if (EFI_ERROR(status)) return status;
  for (UINT32 i = 0; i < count; ++i) {
    UINTN size = 0;
    void* stored = VarStoreRead(i, &size);
    gVarCacheStdDefaults[i] = {stored, size};
    void* copy = stored ? PoolDuplicate(stored, size) : nullptr;
    gVarCacheMfgDefaults[i] = copy ? VAR_CACHE_ENTRY{copy, size} : VAR_CACHE_ENTRY{};
  }

  OverlayDefaultStore(kStdDefaultsName, gVarCacheStdDefaults, count);
  OverlayDefaultStore(kMfgDefaultsName, gVarCacheMfgDefaults, count);
  for (const UINT32 order : {VAR_INDEX_BOOT_ORDER, VAR_INDEX_LEGACY_ORDER, VAR_INDEX_DRIVER_ORDER}) {
    if (order >= count) continue;
    FreeEntry(gVarCacheStdDefaults[order]);
    FreeEntry(gVarCacheMfgDefaults[order]);
  }
  StoredLanguageRefresh();
  if (count > VAR_INDEX_BOOT_ORDER) {
    ReplaceWithVariable(gVarCacheStdDefaults[VAR_INDEX_BOOT_ORDER], u"DefaultBootOrder", kDefaultBootOrderGuid);
  }
  if (count > VAR_INDEX_DRIVER_ORDER) {
    ReplaceWithVariable(gVarCacheStdDefaults[VAR_INDEX_DRIVER_ORDER], u"DefaultDriverOrder", kDefaultDriverOrderGuid);
  }
  HookInvoke(HOOK_DEFAULTS_BUILT, nullptr);
  return status;
}

EFI_STATUS VarCacheDiscardChanges(UINTN /*ask*/, UINTN /*unused*/) {
  VarCacheFreeStoredCopy();
  EFI_STATUS status = VarCacheLoad(&gVarCache, {});
  if (EFI_ERROR(status)) return status;
  if (gStoredLanguage) VarStoreWrite(VAR_INDEX_LANGUAGE, gStoredLanguage, gStoredLanguageSize);
  HookInvoke(HOOK_CHANGES_DISCARDED, nullptr);
  if (!gChangesSaved) gResetRequired = 0;
  return SignalProtocolGuid(&SETUP_DISCARD_SIGNAL);
}

EFI_STATUS VarCacheSaveUserDefaults() {
  if (!gVarCache || gVarCacheCount <= VAR_INDEX_USER_DEFAULTS) return EFI_NOT_READY;
  FreeEntry(gVarCache[VAR_INDEX_USER_DEFAULTS]);
  UINT32 records = 0;
  UINTN size = sizeof(UINT32);
  for (UINT32 i = 0; i < gVarCacheCount; ++i) {
    if (IsLeftOutOfUserDefaults(i) || gVarCache[i].Size > 0xFFFF) continue;
    ++records;
    size += sizeof(USER_DEFAULTS_RECORD) + gVarCache[i].Size;
  }
  const PoolPtr<UINT8> image(static_cast<UINT8*>(PoolAllocZeroed(size)));
  if (!image) return EFI_OUT_OF_RESOURCES;
  std::memcpy(image.Get(), &records, sizeof(records));
  UINT8* out = image.Get() + sizeof(UINT32);
  for (UINT32 i = 0; i < gVarCacheCount; ++i) {
    if (IsLeftOutOfUserDefaults(i) || gVarCache[i].Size > 0xFFFF) continue;
    USER_DEFAULTS_RECORD record{i, static_cast<UINT16>(gVarCache[i].Size), {}, {}};
    if (const SETUP_VARIABLE* variable = SetupVariableAt(i)) {
      record.Guid = variable->Guid;
      std::memcpy(record.Name, variable->Name, sizeof(record.Name) - sizeof(CHAR16));
    }
    std::memcpy(out, &record, sizeof(record));
    out += sizeof(record);
    if (record.DataSize) std::memcpy(out, gVarCache[i].Buffer, record.DataSize);
    out += record.DataSize;
  }
  return VarStoreWrite(VAR_INDEX_USER_DEFAULTS, image.Get(), size);
}

void VarCacheRestoreUserDefaults() {
  if (gVarCache && gVarCacheCount > VAR_INDEX_USER_DEFAULTS && gVarCache[VAR_INDEX_USER_DEFAULTS].Buffer) {
    const VAR_CACHE_ENTRY& image = gVarCache[VAR_INDEX_USER_DEFAULTS];
    // A copy: restoring may grow entries, and the image is one of them.
    const PoolPtr<UINT8> copy(static_cast<UINT8*>(PoolDuplicate(image.Buffer, image.Size)));
    ByteReader in(Bytes(copy.Get(), copy ? image.Size : 0));
    const UINT32 records = in.Read<UINT32>();
    for (UINT32 n = 0; n < records; ++n) {
      const auto entry = ReadUserDefault(in);
      if (!entry) break;
      const auto target = UserDefaultTarget(*entry);
      if (target && *target != VAR_INDEX_USER_DEFAULTS) CopyIntoCache(*target, entry->Data);
    }
  }
  HookInvoke(HOOK_USER_DEFAULTS_RESTORED, nullptr);
  gResetRequired = 1;
}
