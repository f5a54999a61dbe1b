// An encoded copy of a typed password, as the password record stores it.
#pragma once

#include "uefi/base.h"

// Returns `text` itself when it is empty (its first character is 0), so that clearing a password
// stores an empty value; otherwise a new buffer of `byteSize` bytes holding the text encoded through
// HOOK_ENCODE_PASSWORD, or null when it cannot be allocated. The caller wipes and frees a returned
// copy, and only when it differs from `text`.
CHAR16* EncodePasswordCopy(const CHAR16* text, UINTN byteSize);
