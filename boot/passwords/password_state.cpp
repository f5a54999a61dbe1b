#include "boot/passwords/password_state.h"

#include <cstring>

#include "core/browser/questions.h"
#include "core/forms/question_fields.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/support/secret.h"
#include "core/variables/var_cache.h"

namespace {

bool IsInstalled(const UINT8 (&field)[kPasswordFieldSize]) {
  for (const UINT8 byte : field) {
    if (byte) return true;
  }
  return false;
}

}  // namespace

void* GetPasswordVariable(UINTN* size) {
  *size = 0;
  if (OffsetListCount(gVariableList) > VAR_INDEX_PASSWORDS && gVarCache) {
    const VAR_CACHE_ENTRY& cached = gVarCache[VAR_INDEX_PASSWORDS];
    if (cached.Buffer && cached.Size == sizeof(SETUP_PASSWORD_RECORD)) {
      void* copy = PoolDuplicate(cached.Buffer, cached.Size);
      if (copy) *size = cached.Size;
      return copy;
    }
  }
  return VarStoreRead(VAR_INDEX_PASSWORDS, size);
}

UINT32 GetInstalledPasswords() {
  UINTN size = 0;
  const PoolPtr<SETUP_PASSWORD_RECORD> record(static_cast<SETUP_PASSWORD_RECORD*>(GetPasswordVariable(&size)));
  if (!record || size != sizeof(SETUP_PASSWORD_RECORD)) return 0;
  UINT32 installed = 0;
  if (IsInstalled(record->UserPassword)) installed |= InstalledPassword::User;
  if (IsInstalled(record->AdministratorPassword)) installed |= InstalledPassword::Administrator;
  return installed;
}

BOOLEAN PasswordQuestionHasValue(const SETUP_CONTROL* control) {
  if (!control || !control->Opcode) return FALSE;
  const UINTN bytes = static_cast<UINTN>(IfrGetMaximum(control->Opcode)) * sizeof(CHAR16);
  Secret value(bytes + sizeof(CHAR16));
  if (!value.Ok()) return FALSE;
  VarCacheGetValue(control->VariableIndex, IfrGetVarOffset(control->Opcode), bytes, value.Data(), 0);
  return value.Wide()[0] != 0;
}
