#include "core/variables/var_cache.h"

#include <cstring>

#include "core/post/post_status.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/support/variables.h"

VAR_CACHE_ENTRY* gVarCache = nullptr;
VAR_CACHE_ENTRY* gVarStoredCopy = nullptr;
UINT32 gVarStoredCopyCount = 0;

namespace {

bool InRange(UINT32 index, UINT32 first, UINT32 last) { return index >= first && index <= last; }

void FreeEntries(VAR_CACHE_ENTRY** entries, UINT32 count) {
  if (!*entries) return;
  for (UINT32 i = 0; i < count; ++i) FreePool((*entries)[i].Buffer);
  FreePoolAndClear(entries);
}

// A copy of an entry, or an empty entry when there is nothing to copy or no room.
VAR_CACHE_ENTRY CopyEntry(const VAR_CACHE_ENTRY& from) {
  if (!from.Buffer || !from.Size) return {};
  void* copy = PoolDuplicate(from.Buffer, from.Size);
  return copy ? VAR_CACHE_ENTRY{copy, from.Size} : VAR_CACHE_ENTRY{};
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

}  // namespace

bool VarIsUefiVariable(UINT32 index, const SETUP_VARIABLE& record) {
  return (record.StoreFlags & StoreFlag::EfiVarStore) || InRange(index, 1, 15) || InRange(index, 22, 25) ||
         InRange(index, 47, 54);
}

void* VarStoreRead(UINT32 index, UINTN* size) {
  *size = 0;
  const SETUP_VARIABLE* record = SetupVariableAt(index);
  if (!record) return nullptr;
  if (record->StoreFlags & StoreFlag::NotStored) {
    if (!gVarCache || !gVarCache[index].Buffer) return nullptr;
    const VAR_CACHE_ENTRY copy = CopyEntry(gVarCache[index]);
    *size = copy.Size;
    return copy.Buffer;
  }
  // HII varstores are reached through configuration strings, which the cache does not read yet:
  // their entries stay empty.
  if (!VarIsUefiVariable(index, *record)) return nullptr;
  CHAR16 name[kVariableNameCharacters];
  std::memcpy(name, record->Name, sizeof(name));
  name[kVariableNameCharacters - 1] = 0;
  void* value = nullptr;
  UINTN valueSize = 0;
  if (EFI_ERROR(ReadVariableAlloc(name, &record->Guid, nullptr, &valueSize, &value))) {
    FreePool(value);
    return nullptr;
  }
  *size = valueSize;
  return value;
}

EFI_STATUS VarCacheLoad(VAR_CACHE_ENTRY** target, const VAR_CACHE_ENTRY* defaults) {
  if (gVarCache) VarCacheFreeStoredCopy();
  VarCacheFree();
  const UINT32 count = OffsetListCount(gVariableList);
  if (count == 0) return EFI_NOT_FOUND;
  EFI_STATUS status = BuildStoredCopy(count);
  if (EFI_ERROR(status)) return status;

  auto* cache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(count * sizeof(VAR_CACHE_ENTRY)));
  if (!cache) return EFI_OUT_OF_RESOURCES;
  *target = cache;
  for (UINT32 i = 0; i < count; ++i) {
    cache[i] = CopyEntry(gVarStoredCopy[i]);
    if (gVarStoredCopy[i].Size && !cache[i].Buffer) status = EFI_OUT_OF_RESOURCES;
  }
  if (!defaults) return status;
  for (UINT32 i = 0; i < count; ++i) {
    if (cache[i].Buffer) continue;
    cache[i] = CopyEntry(defaults[i]);
    if (defaults[i].Size && !cache[i].Buffer) status = EFI_OUT_OF_RESOURCES;
  }
  return status;
}

void VarCacheFreeStoredCopy() {
  FreeEntries(&gVarStoredCopy, gVarStoredCopyCount);
  gVarStoredCopyCount = 0;
}

void VarCacheFree() { FreeEntries(&gVarCache, OffsetListCount(gVariableList)); }

// The special variables' conversions (language, boot, driver and legacy orders) and the
// value-changed hook are not made here yet: every index stores its bytes as given.
EFI_STATUS VarCacheAccess(bool set, VAR_CACHE_ENTRY* array, UINT32 index, UINTN offset, UINTN width, void* buffer) {
  if (!array || index >= OffsetListCount(gVariableList) || !buffer || width == 0) return EFI_INVALID_PARAMETER;
  VAR_CACHE_ENTRY& entry = array[index];
  if (set && !entry.Buffer) {
    entry.Buffer = PoolAllocZeroed(offset + width);
    if (!entry.Buffer) return EFI_OUT_OF_RESOURCES;
    entry.Size = offset + width;
  }
  if (!entry.Buffer || entry.Size == 0) {
    FreePool(entry.Buffer);
    UINTN size = 0;
    entry.Buffer = VarStoreRead(index, &size);
    entry.Size = entry.Buffer ? size : 0;
    if (!entry.Buffer) return EFI_INVALID_PARAMETER;
  }
  if (set) {
    if (entry.Size < offset + width) {
      void* grown = MemReallocate(entry.Buffer, entry.Size, offset + width);
      if (!grown) return EFI_OUT_OF_RESOURCES;
      entry.Buffer = grown;
      entry.Size = offset + width;
    }
    std::memcpy(static_cast<UINT8*>(entry.Buffer) + offset, buffer, width);
    return EFI_SUCCESS;
  }
  std::memset(buffer, 0, width);
  if (offset >= entry.Size) return EFI_SUCCESS;
  const UINTN available = entry.Size - offset < width ? entry.Size - offset : width;
  std::memcpy(buffer, static_cast<const UINT8*>(entry.Buffer) + offset, available);
  return EFI_SUCCESS;
}

EFI_STATUS VarCacheGetValue(UINT32 index, UINTN offset, UINTN width, void* out, bool fromDefaults) {
  VAR_CACHE_ENTRY* array = fromDefaults || !gVarCache ? gVarCacheStdDefaults : gVarCache;
  return VarCacheAccess(false, array, index, offset, width, out);
}

EFI_STATUS VarCacheSetValue(UINT32 index, UINTN offset, UINTN width, const void* value) {
  return VarCacheAccess(true, gVarCache, index, offset, width, const_cast<void*>(value));
}

void* VarCacheGetCopy(UINT32 index, UINTN* size) {
  if (!gVarCache || index >= OffsetListCount(gVariableList) || !gVarCache[index].Buffer || !gVarCache[index].Size) {
    *size = 0;
    return nullptr;
  }
  const VAR_CACHE_ENTRY& entry = gVarCache[index];
  if (*size == 0 || *size > entry.Size) *size = entry.Size;
  void* copy = PoolDuplicate(entry.Buffer, *size);
  if (!copy) *size = 0;
  return copy;
}
