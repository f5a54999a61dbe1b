#include "boot/options/cached_variables.h"

#include <cstring>

#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"

namespace {

VAR_CACHE_ENTRY* EntryAt(UINT32 index) {
  if (!gVarCache || index >= OffsetListCount(gVariableList)) return nullptr;
  return &gVarCache[index];
}

void Replace(VAR_CACHE_ENTRY* entry, void* value, UINTN size) {
  FreePool(entry->Buffer);
  *entry = value ? VAR_CACHE_ENTRY{value, size} : VAR_CACHE_ENTRY{};
}

}  // namespace

std::optional<Bytes> CachedVariable(UINT32 index) {
  const VAR_CACHE_ENTRY* entry = EntryAt(index);
  if (!entry || !entry->Buffer) return std::nullopt;
  return Bytes(static_cast<const UINT8*>(entry->Buffer), entry->Size);
}

bool CacheVariable(UINT32 index, const void* value, UINTN size) {
  VAR_CACHE_ENTRY* entry = EntryAt(index);
  if (!entry) return false;
  // An empty list still gets a buffer, so that the entry reads as present and empty.
  void* copy = PoolAlloc(size ? size : 1);
  if (!copy) return false;
  if (size) std::memcpy(copy, value, size);
  Replace(entry, copy, size);
  return true;
}
