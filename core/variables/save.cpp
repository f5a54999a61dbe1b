#include "core/variables/save.h"

#include <cstring>

#include "core/browser/pages.h"
#include "core/forms/conditions.h"
#include "core/hooks/hooks.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/order_save.h"
#include "core/variables/setup_front_end.h"
#include "core/variables/var_cache.h"

namespace {

// Writes one variable; the orders go with their load options.
EFI_STATUS SaveVariable(UINT32 index, VAR_CACHE_ENTRY& entry) {
  switch (index) {
    case VAR_INDEX_BOOT_ORDER: return SaveBootOrder();
    case VAR_INDEX_DRIVER_ORDER: return SaveDriverOrder();
    case VAR_INDEX_LEGACY_ORDER: return entry.Buffer && entry.Size ? SaveLegacyDevOrder(&entry) : EFI_SUCCESS;
    default: return entry.Buffer && entry.Size ? VarStoreWrite(index, entry.Buffer, entry.Size) : EFI_SUCCESS;
  }
}

// A write that failed matters only when the store does not already hold the value.
bool StoreHolds(UINT32 index, const VAR_CACHE_ENTRY& entry) {
  UINTN size = 0;
  const PoolPtr<UINT8> stored(static_cast<UINT8*>(VarStoreRead(index, &size)));
  return stored && size == entry.Size && std::memcmp(stored.Get(), entry.Buffer, size) == 0;
}

// The writer both saves share, once the checks have passed.
EFI_STATUS WriteAllVariables() {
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

bool CurrentPageInconsistent() {
  const SETUP_PAGE* page = nullptr;
  return !EFI_ERROR(PageGetRecord(gUiCurrentPage, &page)) && PageCheckInconsistent(page);
}

}  // namespace

EFI_STATUS VarCacheSaveAll() {
  if (!gVarCache) return EFI_NOT_READY;
  if (FormsCheckNoSubmit()) return EFI_ACCESS_DENIED;
  return WriteAllVariables();
}

BOOLEAN VarCacheSaveAllConfirmed(const SETUP_PROMPT* prompt) {
  if (!gVarCache) return FALSE;
  if (prompt && !SetupPromptConfirmed(*prompt)) return FALSE;
  if (FormsCheckNoSubmit() || CurrentPageInconsistent()) return FALSE;
  if (EFI_ERROR(WriteAllVariables())) {
    SetupPromptTell(kSaveFailedReport);
    return FALSE;
  }
  return TRUE;
}
