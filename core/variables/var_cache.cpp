#include "core/variables/var_cache.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/hii/language_list.h"
#include "core/hooks/hooks.h"
#include "core/post/post_status.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/support/wide_string.h"
#include "core/variables/config_access.h"
#include "core/variables/legacy_order.h"
#include "core/variables/order_rebuild.h"
#include "core/variables/order_save.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

VAR_CACHE_ENTRY* gVarCache = nullptr;
UINT32 gVarCacheCount = 0;
VAR_CACHE_ENTRY* gVarStoredCopy = nullptr;
UINT32 gVarStoredCopyCount = 0;
VAR_CACHE_ENTRY* gVarCacheStdDefaults = nullptr;
UINT32 gVarCacheStdDefaultsCount = 0;
VAR_CACHE_ENTRY* gVarCacheMfgDefaults = nullptr;
UINT32 gVarCacheMfgDefaultsCount = 0;
VAR_CACHE_ENTRY* gVarCacheAtEntry = nullptr;
UINT32 gVarCacheAtEntryCount = 0;
UINT8 gVarCacheChanged = 0;

namespace {

constexpr UINT32 kDefaultAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

bool InRange(UINT32 index, UINT32 first, UINT32 last) { return index >= first && index <= last; }

// Variables whose changes are bookkeeping of the setup core, not settings of the user.
bool IsQuiet(UINT32 index) {
  return index == VAR_INDEX_LEGACY_GROUPS || InRange(index, 9, 15) || InRange(index, 17, 20) || index == 22 ||
         InRange(index, 24, 30);
}

// A copy of an entry, or an empty entry when there is nothing to copy or no room.
VAR_CACHE_ENTRY CopyEntry(const VAR_CACHE_ENTRY& from) {
  if (!from.Buffer || !from.Size) return {};
  void* copy = PoolDuplicate(from.Buffer, from.Size);
  return copy ? VAR_CACHE_ENTRY{copy, from.Size} : VAR_CACHE_ENTRY{};
}

void ReplaceEntry(VAR_CACHE_ENTRY& entry, void* buffer, UINTN size) {
  FreePool(entry.Buffer);
  entry = {buffer, size};
}

// The record's name, terminated even when the record fills it.
struct RECORD_NAME {
  CHAR16 Text[kVariableNameCharacters];
  explicit RECORD_NAME(const SETUP_VARIABLE& record) {
    std::memcpy(Text, record.Name, sizeof(Text));
    Text[kVariableNameCharacters - 1] = 0;
  }
};

// The count of one of the cache's own arrays; the variable list's for any other.
UINT32 ArrayCount(const VAR_CACHE_ENTRY* array) {
  if (array == gVarCache) return gVarCacheCount;
  if (array == gVarStoredCopy) return gVarStoredCopyCount;
  if (array == gVarCacheStdDefaults) return gVarCacheStdDefaultsCount;
  if (array == gVarCacheMfgDefaults) return gVarCacheMfgDefaultsCount;
  if (array == gVarCacheAtEntry) return gVarCacheAtEntryCount;
  return OffsetListCount(gVariableList);
}

// Entries beyond a smaller count are freed; new ones are empty.
EFI_STATUS ResizeArray(VAR_CACHE_ENTRY** array, UINT32* count, UINT32 newCount) {
  if (!*array || *count == newCount || newCount == 0) return EFI_SUCCESS;
  for (UINT32 i = newCount; i < *count; ++i) FreePool((*array)[i].Buffer);
  void* resized = MemReallocate(*array, *count * sizeof(VAR_CACHE_ENTRY), newCount * sizeof(VAR_CACHE_ENTRY));
  if (!resized) {
    // The dropped entries are already freed: keep them empty.
    for (UINT32 i = newCount; i < *count; ++i) (*array)[i] = {};
    return EFI_OUT_OF_RESOURCES;
  }
  *array = static_cast<VAR_CACHE_ENTRY*>(resized);
  *count = newCount;
  return EFI_SUCCESS;
}

// Read again while the POST status is at most "in setup"; later, an existing copy is reused.
EFI_STATUS BuildStoredCopy(UINT32 count) {
  if (gVarStoredCopy && gVarStoredCopyCount == count && gPostStatus > POST_STATUS_IN_SETUP) return EFI_SUCCESS;
  VarCacheFreeStoredCopy();
  gVarStoredCopy = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(count * sizeof(VAR_CACHE_ENTRY)));
  if (!gVarStoredCopy) return EFI_OUT_OF_RESOURCES;
  gVarStoredCopyCount = count;
  for (UINT32 i = 0; i < count; ++i) {
    UINTN size = 0;
    void* value = VarStoreRead(i, &size);
    // A store that reports a size without bytes counts as zeros of that size.
    if (!value && size) value = PoolAllocZeroed(size);
    gVarStoredCopy[i] = value ? VAR_CACHE_ENTRY{value, size} : VAR_CACHE_ENTRY{};
  }
  return EFI_SUCCESS;
}

// The stored copy's first word of the refreshed variable, taken afresh from its store.
void RefreshFirstWord(UINT32 count) {
  if (count <= VAR_INDEX_REFRESHED_WORD) return;
  VAR_CACHE_ENTRY& stored = gVarStoredCopy[VAR_INDEX_REFRESHED_WORD];
  UINTN size = 0;
  const PoolPtr<UINT8> fresh(static_cast<UINT8*>(VarStoreRead(VAR_INDEX_REFRESHED_WORD, &size)));
  if (!fresh || !stored.Buffer) return;
  std::memcpy(stored.Buffer, fresh.Get(), std::min<UINTN>({size, stored.Size, sizeof(UINT16)}));
}

// Disabled devices become gBootDisabledValue, as the controls show them.
void MarkDisabledLegacyDevices(VAR_CACHE_ENTRY& entry) {
  auto* image = static_cast<UINT8*>(entry.Buffer);
  for (LEGACY_GROUP& group : LegacyDevOrderGroups(Bytes(image, entry.Size))) {
    for (UINT16& device : group.Entries) {
      if (device >= kLegacyDeviceDisabledFloor) device = gBootDisabledValue;
    }
    LegacyGroupStore(image, group);
  }
}

// Options that exist but are switched off become the list's "Disabled" value.
void MarkDisabledOptions(VAR_CACHE_ENTRY& entry, UINT16 disabled, bool (*isOff)(UINT16)) {
  auto* image = static_cast<UINT8*>(entry.Buffer);
  for (UINTN at = 0; at + sizeof(UINT16) <= entry.Size; at += sizeof(UINT16)) {
    UINT16 number = 0;
    std::memcpy(&number, image + at, sizeof(number));
    if (isOff(number)) std::memcpy(image + at, &disabled, sizeof(disabled));
  }
}

// The position in the language list of a stored language code.
std::optional<UINT16> LanguagePosition(const VAR_CACHE_ENTRY& entry) {
  if (!entry.Buffer || !entry.Size) return std::nullopt;
  const auto* code = static_cast<const char*>(entry.Buffer);
  const UINTN length = std::find(code, code + entry.Size, '\0') - code;
  for (UINT32 i = 0; i < gLanguageCount; ++i) {
    const char* candidate = gLanguageList[i].Code;
    if (candidate && AsciiStrLen(candidate) == length && std::memcmp(candidate, code, length) == 0) {
      return static_cast<UINT16>(i);
    }
  }
  return std::nullopt;
}

// The language code that a position names, or null for a position outside the list.
const char* LanguageCodeAt(UINTN width, const void* value) {
  if (width < sizeof(UINT16)) return nullptr;
  UINT16 position = 0;
  std::memcpy(&position, value, sizeof(position));
  if (position >= gLanguageCount || !gLanguageList[position].Code) return nullptr;
  return gLanguageList[position].Code;
}

// The language variable holds exactly the chosen code and its terminator.
EFI_STATUS LanguageSetEntry(UINTN width, const void* value, UINTN* size, void** buffer) {
  const char* code = LanguageCodeAt(width, value);
  if (!code) return EFI_INVALID_PARAMETER;
  *size = AsciiStrLen(code) + 1;
  *buffer = PoolDuplicate(code, *size);
  return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// The whole cached order with the option chosen for the position at *offset.
EFI_STATUS OrderSetEntry(UINT32 index, UINT16 disabled, OPTION_IS_HIDDEN isHidden, UINT16 newValue, UINTN* offset,
                         UINTN* size, void** buffer) {
  *buffer = nullptr;
  if (!gVarCache || index >= gVarCacheCount) return EFI_INVALID_PARAMETER;
  const VAR_CACHE_ENTRY& entry = gVarCache[index];
  const UINTN count = entry.Size / sizeof(UINT16);
  if (!entry.Buffer || *offset / sizeof(UINT16) >= count) return EFI_INVALID_PARAMETER;
  auto* order = static_cast<UINT16*>(PoolDuplicate(entry.Buffer, count * sizeof(UINT16)));
  if (!order) return EFI_OUT_OF_RESOURCES;
  OrderListSetEntry({order, count}, *offset / sizeof(UINT16), newValue, disabled, isHidden);
  *buffer = order;
  *offset = 0;
  *size = count * sizeof(UINT16);
  return EFI_SUCCESS;
}

EFI_STATUS StoreValue(UINT32 index, UINTN offset, UINTN width, const void* value) {
  if (!gVarCache || index >= gVarCacheCount) return EFI_INVALID_PARAMETER;
  void* converted = nullptr;
  const EFI_STATUS status = VarCacheConvertValue(index, &offset, &width, value, &converted);
  if (EFI_ERROR(status)) return status;
  if (!converted) return VarCacheAccess(true, gVarCache, index, offset, width, const_cast<void*>(value));
  // A converted value is the variable's whole new value.
  ReplaceEntry(gVarCache[index], converted, width);
  return EFI_SUCCESS;
}

}  // namespace

bool VarIsUefiVariable(UINT32 index, const SETUP_VARIABLE& record) {
  return (record.StoreFlags & StoreFlag::EfiVarStore) || InRange(index, 1, 15) || InRange(index, 22, 25) ||
         InRange(index, 47, 54);
}

UINT32 VarStoreAttributes(UINT32 index, const SETUP_VARIABLE& record) {
  const UINT32 attributes = record.Attributes ? record.Attributes : kDefaultAttributes;
  return index == VAR_INDEX_PASSWORDS ? attributes & ~EFI_VARIABLE_RUNTIME_ACCESS : attributes;
}

void* VarStoreRead(UINT32 index, UINTN* size) {
  *size = 0;
  const SETUP_VARIABLE* record = SetupVariableAt(index);
  if (!record) return nullptr;
  if (record->StoreFlags & StoreFlag::NotStored) {
    if (!gVarCache || index >= gVarCacheCount) return nullptr;
    const VAR_CACHE_ENTRY copy = CopyEntry(gVarCache[index]);
    *size = copy.Size;
    return copy.Buffer;
  }
  if (!VarIsUefiVariable(index, *record)) {
    void* value = nullptr;
    if (!record->Size || EFI_ERROR(VarStoreExtract(*record, &value, 0, record->Size))) return nullptr;
    *size = record->Size;
    return value;
  }
  const RECORD_NAME name(*record);
  void* value = nullptr;
  UINTN valueSize = 0;
  if (EFI_ERROR(ReadVariableAlloc(name.Text, &record->Guid, nullptr, &valueSize, &value))) {
    FreePool(value);
    return nullptr;
  }
  *size = valueSize;
  return value;
}

EFI_STATUS VarStoreWrite(UINT32 index, const void* buffer, UINTN size) {
  const EFI_STATUS status = VarStorePut(index, buffer, size);
  if (EFI_ERROR(status)) return status;
  VarCacheReloadVariable(index);
  return EFI_SUCCESS;
}

EFI_STATUS VarStorePut(UINT32 index, const void* buffer, UINTN size) {
  const SETUP_VARIABLE* record = SetupVariableAt(index);
  if (!buffer || !record) return EFI_INVALID_PARAMETER;
  if (!(record->StoreFlags & StoreFlag::NeverWritten)) {
    EFI_STATUS status;
    if (VarIsUefiVariable(index, *record)) {
      const RECORD_NAME name(*record);
      const UINT32 attributes = VarStoreAttributes(index, *record);
      // A variable stored earlier with other attributes (the password record with runtime
      // access) must go before it can be written with these.
      UINT32 stored = 0;
      UINTN storedSize = 0;
      if (gRT->GetVariable(name.Text, &record->Guid, &stored, &storedSize, nullptr) == EFI_BUFFER_TOO_SMALL &&
          stored != attributes) {
        gRT->SetVariable(name.Text, &record->Guid, stored, 0, nullptr);
      }
      status = gRT->SetVariable(name.Text, &record->Guid, attributes, size, const_cast<void*>(buffer));
    } else {
      status = VarStoreRoute(*record, buffer, 0, size);
    }
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

void VarCacheConvertLoaded(UINT32 index) {
  if (!gVarCache || index >= gVarCacheCount || !gVarCache[index].Buffer) return;
  VAR_CACHE_ENTRY& entry = gVarCache[index];
  switch (index) {
    case VAR_INDEX_BOOT_ORDER: MarkDisabledOptions(entry, gBootDisabledValue, BootOptionNumberIsOff); break;
    case VAR_INDEX_DRIVER_ORDER:
      if (entry.Size >= sizeof(UINT16)) MarkDisabledOptions(entry, gDriverDisabledValue, DriverOptionNumberIsOff);
      break;
    case VAR_INDEX_LEGACY_ORDER: MarkDisabledLegacyDevices(entry); break;
    default: break;
  }
}

EFI_STATUS BootOrderSetEntry(UINT16 newValue, UINTN* offset, UINTN* size, void** buffer) {
  return OrderSetEntry(VAR_INDEX_BOOT_ORDER, gBootDisabledValue, BootOptionNumberIsHidden, newValue, offset, size,
                       buffer);
}

EFI_STATUS DriverOrderSetEntry(UINT16 newValue, UINTN* offset, UINTN* size, void** buffer) {
  return OrderSetEntry(VAR_INDEX_DRIVER_ORDER, gDriverDisabledValue, DriverOptionNumberIsHidden, newValue, offset, size,
                       buffer);
}

EFI_STATUS VarCacheConvertValue(UINT32 index, UINTN* offset, UINTN* width, const void* value, void** converted) {
  *converted = nullptr;
  const bool takesWord =
      index == VAR_INDEX_BOOT_ORDER || index == VAR_INDEX_DRIVER_ORDER || index == VAR_INDEX_LEGACY_ORDER;
  if (takesWord && *width < sizeof(UINT16)) return EFI_INVALID_PARAMETER;
  UINT16 word = 0;
  if (takesWord) std::memcpy(&word, value, sizeof(word));
  switch (index) {
    case VAR_INDEX_LANGUAGE: *offset = 0; return LanguageSetEntry(*width, value, width, converted);
    case VAR_INDEX_BOOT_ORDER: return BootOrderSetEntry(word, offset, width, converted);
    case VAR_INDEX_DRIVER_ORDER: return DriverOrderSetEntry(word, offset, width, converted);
    case VAR_INDEX_LEGACY_ORDER: return LegacyDevOrderSetEntry(word, offset, width, converted);
    default: return EFI_SUCCESS;
  }
}

EFI_STATUS VarCacheLoad(VAR_CACHE_ENTRY** target, const VAR_CACHE_ENTRY* defaults) {
  const UINT32 defaultsCount = defaults ? ArrayCount(defaults) : 0;
  if (gVarCache) VarCacheFreeStoredCopy();
  VarCacheFree();
  const UINT32 count = OffsetListCount(gVariableList);
  if (count == 0) return EFI_NOT_FOUND;
  EFI_STATUS status = BuildStoredCopy(count);
  if (EFI_ERROR(status)) return status;
  RefreshFirstWord(count);

  auto* cache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(count * sizeof(VAR_CACHE_ENTRY)));
  if (!cache) return EFI_OUT_OF_RESOURCES;
  *target = cache;
  gVarCacheCount = count;
  for (UINT32 i = 0; i < count; ++i) {
    cache[i] = CopyEntry(gVarStoredCopy[i]);
    if (gVarStoredCopy[i].Size && !cache[i].Buffer) status = EFI_OUT_OF_RESOURCES;
  }
  for (UINT32 i = 0; i < count && i < defaultsCount; ++i) {
    if (cache[i].Buffer) continue;
    cache[i] = CopyEntry(defaults[i]);
    if (defaults[i].Size && !cache[i].Buffer) status = EFI_OUT_OF_RESOURCES;
  }
  for (const UINT32 order : {VAR_INDEX_BOOT_ORDER, VAR_INDEX_LEGACY_ORDER, VAR_INDEX_DRIVER_ORDER}) {
    if (order < count) VarCacheConvertLoaded(order);
  }
  return status;
}

void VarCacheFreeArray(VAR_CACHE_ENTRY** array, UINT32* count) {
  if (*array) {
    for (UINT32 i = 0; i < *count; ++i) FreePool((*array)[i].Buffer);
    FreePoolAndClear(array);
  }
  *count = 0;
}

void VarCacheFreeStoredCopy() { VarCacheFreeArray(&gVarStoredCopy, &gVarStoredCopyCount); }

void VarCacheFree() { VarCacheFreeArray(&gVarCache, &gVarCacheCount); }

EFI_STATUS VarCacheAccess(bool set, VAR_CACHE_ENTRY* array, UINT32 index, UINTN offset, UINTN width, void* buffer) {
  if (!array || index >= ArrayCount(array) || index >= OffsetListCount(gVariableList) || !buffer || width == 0 ||
      offset > ~UINTN{0} - width) {
    return EFI_INVALID_PARAMETER;
  }
  VAR_CACHE_ENTRY& entry = array[index];
  const UINTN end = offset + width;
  if (set && !entry.Buffer) {
    void* fresh = PoolAllocZeroed(end);
    if (!fresh) return EFI_OUT_OF_RESOURCES;
    ReplaceEntry(entry, fresh, end);
  }
  if (!entry.Buffer || entry.Size == 0) {
    UINTN size = 0;
    void* stored = VarStoreRead(index, &size);
    if (!stored) return EFI_INVALID_PARAMETER;
    ReplaceEntry(entry, stored, size);
  }
  if (!set) {
    std::memset(buffer, 0, width);
    if (offset < entry.Size)
      std::memcpy(buffer, static_cast<UINT8*>(entry.Buffer) + offset, std::min(width, entry.Size - offset));
    return EFI_SUCCESS;
  }
  if (entry.Size < end) {
    void* grown = MemReallocate(entry.Buffer, entry.Size, end);
    if (!grown) return EFI_OUT_OF_RESOURCES;
    entry = {grown, end};
  }
  std::memcpy(static_cast<UINT8*>(entry.Buffer) + offset, buffer, width);
  return EFI_SUCCESS;
}

EFI_STATUS VarCacheBuildFromStored(VAR_CACHE_ENTRY** array) {
  const UINT32 count = OffsetListCount(gVariableList);
  *array = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed((count ? count : 1) * sizeof(VAR_CACHE_ENTRY)));
  if (!*array) return EFI_OUT_OF_RESOURCES;
  for (UINT32 i = 0; i < count; ++i) {
    UINTN size = 0;
    void* value = VarStoreRead(i, &size);
    (*array)[i] = value ? VAR_CACHE_ENTRY{value, size} : VAR_CACHE_ENTRY{};
  }
  return EFI_SUCCESS;
}

EFI_STATUS VarCacheResizeArrays(UINT32 count) {
  EFI_STATUS status = ResizeArray(&gVarCache, &gVarCacheCount, count);
  if (!EFI_ERROR(status)) status = ResizeArray(&gVarCacheStdDefaults, &gVarCacheStdDefaultsCount, count);
  if (!EFI_ERROR(status)) status = ResizeArray(&gVarCacheMfgDefaults, &gVarCacheMfgDefaultsCount, count);
  return status;
}

EFI_STATUS VarCacheGetValue(UINT32 index, UINTN offset, UINTN width, void* out, UINTN fromDefaults) {
  const bool defaults = (fromDefaults & 0xFF) || !gVarCache;
  VAR_CACHE_ENTRY* array = defaults ? gVarCacheStdDefaults : gVarCache;
  const EFI_STATUS status = VarCacheAccess(false, array, index, offset, width, out);
  if (EFI_ERROR(status) || index != VAR_INDEX_LANGUAGE) return status;
  const auto position = LanguagePosition(array[index]);
  if (position) {
    std::memset(out, 0, width);
    std::memcpy(out, &*position, std::min(width, sizeof(UINT16)));
  }
  return status;
}

EFI_STATUS VarCacheSetValueSilent(UINT32 index, UINTN offset, UINTN width, const void* value) {
  if (!value || width == 0) return EFI_INVALID_PARAMETER;
  return StoreValue(index, offset, width, value);
}

EFI_STATUS VarCacheSetValue(UINT32 index, UINTN offset, UINTN width, const void* value) {
  EFI_STATUS status = VarCacheSetValueSilent(index, offset, width, value);
  if (EFI_ERROR(status)) return status;
  if (index == VAR_INDEX_LANGUAGE) {
    const VAR_CACHE_ENTRY& language = gVarCache[VAR_INDEX_LANGUAGE];
    status = VarStoreWrite(VAR_INDEX_LANGUAGE, language.Buffer, language.Size);
  }
  if (!IsQuiet(index)) {
    HookInvoke(HOOK_VALUE_CHANGED, nullptr);
    gVarCacheChanged = 1;
  }
  return status;
}

void* VarCacheGetCopy(UINT32 index, UINTN* size) {
  if (!gVarCache || index >= gVarCacheCount || !gVarCache[index].Buffer || !gVarCache[index].Size) {
    *size = 0;
    return nullptr;
  }
  const VAR_CACHE_ENTRY& entry = gVarCache[index];
  if (*size == 0 || *size > entry.Size) *size = entry.Size;
  void* copy = PoolDuplicate(entry.Buffer, *size);
  if (!copy) *size = 0;
  return copy;
}

void* VarCacheGetOrRead(UINT32 index, const CHAR16* /*name*/, const EFI_GUID* /*guid*/, UINTN* size) {
  const UINTN wanted = *size;
  if (index < OffsetListCount(gVariableList)) {
    void* copy = VarCacheGetCopy(index, size);
    if (copy) return copy;
  }
  *size = wanted;
  return VarStoreRead(index, size);
}

void VarCacheReloadVariable(UINT32 index) {
  if (!gVarCache && EFI_ERROR(VarCacheLoad(&gVarCache, nullptr))) return;
  if (index >= gVarCacheCount) return;
  UINTN size = 0;
  void* stored = VarStoreRead(index, &size);
  if (stored) ReplaceEntry(gVarCache[index], stored, size);
}

const SETUP_VARIABLE* VarListFindReservedStore(UINT32* index) {
  for (UINT32 i = 0; i < OffsetListCount(gVariableList); ++i) {
    const SETUP_VARIABLE* record = SetupVariableAt(i);
    if (record && record->VarStoreId == kReservedVarStoreId) {
      *index = i;
      return record;
    }
  }
  return nullptr;
}
