#include "core/variables/save.h"

#include <cstring>

#include "core/hooks/hooks.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/order_save.h"
#include "core/variables/var_cache.h"

namespace {

// Writes one variable; the orders go with their load options.
EFI_STATUS SaveVariable(UINT32 index, const VAR_CACHE_ENTRY& entry) {
  switch (index) {
    case VAR_INDEX_BOOT_ORDER: return SaveBootOrder();
    case VAR_INDEX_DRIVER_ORDER: return SaveDriverOrder();
    // The legacy order is saved with the legacy groups, by the boot options layer.
    case VAR_INDEX_LEGACY_ORDER: return EFI_SUCCESS;
    default: return entry.Buffer && entry.Size ? VarStoreWrite(index, entry.Buffer, entry.Size) : EFI_SUCCESS;
  }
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
    const EFI_STATUS status = SaveVariable(i, gVarCache[i]);
    if (EFI_ERROR(status) && !EFI_ERROR(result) && !StoreHolds(i, gVarCache[i])) result = status;
  }
  StoredLanguageRefresh();
  HookInvoke(HOOK_CHANGES_SAVED, nullptr);
  SignalProtocolGuid(&SAVE_COMPLETE_SIGNAL);
  return result;
}
