#include "core/variables/password_record.h"

#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/pages.h"
#include "core/forms/app_data.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/var_cache.h"

namespace {

UINTN StoredRecordSize() {
  UINTN size = 0;
  FreePool(VarStoreRead(VAR_INDEX_PASSWORDS, &size));
  return size;
}

// Both default arrays take the record as it is now stored.
void ReloadRecordDefaults() {
  for (VAR_CACHE_ENTRY* defaults : {gVarCacheStdDefaults, gVarCacheMfgDefaults}) {
    if (!defaults) continue;
    UINTN size = 0;
    void* stored = VarStoreRead(VAR_INDEX_PASSWORDS, &size);
    if (!stored) continue;
    VAR_CACHE_ENTRY& entry = defaults[VAR_INDEX_PASSWORDS];
    FreePool(entry.Buffer);
    entry = {stored, size};
  }
}

EFI_STATUS WriteFullRecord() {
  UINT8 record[kPasswordRecordSize] = {};
  UINTN size = sizeof(record);
  PoolPtr<UINT8> cached(static_cast<UINT8*>(VarCacheGetCopy(VAR_INDEX_PASSWORDS, &size)));
  if (cached) std::memcpy(record, cached.Get(), size < sizeof(record) ? size : sizeof(record));
  const EFI_STATUS status = VarStoreWrite(VAR_INDEX_PASSWORDS, record, sizeof(record));
  std::memset(record, 0, sizeof(record));
  if (cached) std::memset(cached.Get(), 0, size);
  if (!EFI_ERROR(status)) ReloadRecordDefaults();
  return status;
}

}  // namespace

EFI_STATUS PasswordRecordInitialize() {
  EFI_STATUS status = AppDataBuild();
  if (EFI_ERROR(status)) return status;
  QuestionCallbackAll(QUESTION_CALLBACK_FORM_OPEN);
  status = VarCacheBuildDefaults();
  if (!EFI_ERROR(status)) status = VarCacheLoad(&gVarCache, gVarCacheStdDefaults);
  if (!EFI_ERROR(status)) {
    QuestionCallbackAll(QUESTION_CALLBACK_RETRIEVE);
    if (StoredRecordSize() < kPasswordRecordSize) status = WriteFullRecord();
  }
  VarCacheFreeStoredCopy();
  return status;
}
