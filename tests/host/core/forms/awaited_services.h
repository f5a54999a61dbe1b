// Services that the form records call and that other modules of the setup core provide: the
// question layer's value reload, the Config Access callbacks and the variable cache's access. Until those modules are
// part of the build, the tests of the form records link these weak stand-ins: the first three do nothing and no test
// relies on them; the cache's keep values in gVarCache-shaped arrays as the cache does. Delete this file when the
// modules land.
#pragma once

#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/questions.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"

__attribute__((weak)) EFI_STATUS QuestionReloadValue(const SETUP_CONTROL*) { return EFI_UNSUPPORTED; }
__attribute__((weak)) void QuestionSaveOldValue(const SETUP_CONTROL*) {}
__attribute__((weak)) EFI_STATUS QuestionInvokeCallback(const SETUP_CONTROL*, UINT16, UINTN) { return EFI_UNSUPPORTED; }

__attribute__((weak)) EFI_STATUS VarCacheAccess(bool set, VAR_CACHE_ENTRY* array, UINT32 index, UINTN offset,
                                                UINTN width, void* buffer) {
  if (!array || index >= OffsetListCount(gVariableList) || !buffer || width == 0) return EFI_INVALID_PARAMETER;
  VAR_CACHE_ENTRY& entry = array[index];
  if (set && entry.Size < offset + width) {
    void* grown = MemReallocate(entry.Buffer, entry.Size, offset + width);
    if (!grown) return EFI_OUT_OF_RESOURCES;
    entry = {grown, offset + width};
  }
  auto* bytes = static_cast<UINT8*>(entry.Buffer);
  if (set) {
    std::memcpy(bytes + offset, buffer, width);
    return EFI_SUCCESS;
  }
  std::memset(buffer, 0, width);
  if (offset < entry.Size)
    std::memcpy(buffer, bytes + offset, entry.Size - offset < width ? entry.Size - offset : width);
  return EFI_SUCCESS;
}
__attribute__((weak)) EFI_STATUS VarCacheSetValue(UINT32 index, UINTN offset, UINTN width, const void* value) {
  return VarCacheAccess(true, gVarCache, index, offset, width, const_cast<void*>(value));
}
__attribute__((weak)) EFI_STATUS VarCacheBuildFromStored(VAR_CACHE_ENTRY** array) {
  *array = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(OffsetListCount(gVariableList) * sizeof(VAR_CACHE_ENTRY)));
  return *array ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}
