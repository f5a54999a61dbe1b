#include "core/variables/save.h"

#include <cstring>

#include "core/hooks/hooks.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/var_cache.h"

namespace {

// The orders are rewritten by the boot options layer with their load options.
bool IsOrderList(UINT32 index) {
  return index == VAR_INDEX_BOOT_ORDER || index == VAR_INDEX_DRIVER_ORDER || index == VAR_INDEX_LEGACY_ORDER;
}

// A write that failed matters only when the store does not already hold the value.
bool StoreHolds(UINT32 index, const VAR_CACHE_ENTRY& entry) {
  UINTN size = 0;
  const PoolPtr<UINT8> stored(static_cast<UINT8*>(VarStoreRead(index, &size)));
  return stored && size == entry.Size && std::memcmp(stored.Get(), entry.Buffer, size) == 0;
}

}  // namespace

EFI_STATUS VarCacheSaveAll() {
  if (!gVarCache) return EFI_NOT_READY;
  SignalProtocolGuid(&SETUP_EXIT_SIGNAL);
  if (gResetRequired) {
    UINT32 reserved = 0;
    const UINT16 requested = 1;
    if (VarListFindReservedStore(&reserved)) VarCacheSetValue(reserved, 0, sizeof(requested), &requested);
  }
  EFI_STATUS result = EFI_SUCCESS;
  for (UINT32 i = 0; i < gVarCacheCount; ++i) {
    const VAR_CACHE_ENTRY entry = gVarCache[i];
    if (IsOrderList(i) || !entry.Buffer || !entry.Size) continue;
    const EFI_STATUS status = VarStoreWrite(i, entry.Buffer, entry.Size);
    if (EFI_ERROR(status) && !EFI_ERROR(result) && !StoreHolds(i, gVarCache[i])) result = status;
  }
  StoredLanguageRefresh();
  HookInvoke(HOOK_CHANGES_SAVED, nullptr);
  SignalProtocolGuid(&SAVE_COMPLETE_SIGNAL);
  return result;
}
