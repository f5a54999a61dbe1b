// The live cache buffer of a setup variable, found by its name and vendor GUID.
#pragma once

#include "uefi/base.h"

// The variable of the variable list with that name and GUID: its cache buffer (not a copy, so
// writes through it change the cached value) and its size. EFI_NOT_FOUND when the list has no
// such variable or its cache entry is empty.
EFI_STATUS GetVariableByName(const CHAR16* name, const EFI_GUID* guid, void** buffer, UINTN* size);
