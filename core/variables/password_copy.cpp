#include "core/variables/password_copy.h"

#include "core/hooks/hooks.h"
#include "core/support/pool.h"

CHAR16* EncodePasswordCopy(const CHAR16* text, UINTN byteSize) {
  if (!text || text[0] == 0) return const_cast<CHAR16*>(text);
  auto* copy = static_cast<CHAR16*>(PoolDuplicate(text, byteSize));
  if (!copy) return nullptr;
  HookInvokeWithArgs(HOOK_ENCODE_PASSWORD, PasswordEncode, copy, byteSize);
  return copy;
}
