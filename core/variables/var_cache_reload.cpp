#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"

VAR_CACHE_ENTRY* gVarCacheStdDefaults = nullptr;
VAR_CACHE_ENTRY* gVarCacheMfgDefaults = nullptr;

void VarCacheReloadVariable(UINT32 index) {
  if (!gVarCache && EFI_ERROR(VarCacheLoad(&gVarCache, nullptr))) return;
  if (!gVarCache || index >= OffsetListCount(gVariableList)) return;
  UINTN size = 0;
  void* value = VarStoreRead(index, &size);
  if (!value) return;
  FreePool(gVarCache[index].Buffer);
  gVarCache[index] = {value, size};
}
