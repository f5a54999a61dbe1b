#include "core/variables/variable_by_name.h"

#include <cstring>

#include "core/forms/records.h"
#include "core/setup_data/setup_data.h"
#include "core/support/wide_string.h"
#include "core/variables/var_cache.h"

EFI_STATUS GetVariableByName(const CHAR16* name, const EFI_GUID* guid, void** buffer, UINTN* size) {
  const UINT32 count = OffsetListCount(gVariableList);
  for (UINT32 index = 0; index < count && index < gVarCacheCount; ++index) {
    const auto* variable = static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gVariableList, index));
    if (!variable || std::memcmp(&variable->Guid, guid, sizeof(EFI_GUID)) != 0 || WideStrCmp(variable->Name, name))
      continue;
    const VAR_CACHE_ENTRY& entry = gVarCache[index];
    if (!entry.Buffer) return EFI_NOT_FOUND;
    *buffer = entry.Buffer;
    *size = static_cast<UINTN>(entry.Size);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}
