// Reading UEFI variables into pool buffers.
#pragma once

#include "uefi/base.h"

// Reads a variable into *buffer, a pool block of *size bytes (or null, taken as 0 bytes). When
// the block is too small it is replaced by one of the size the variable needs and the read is
// repeated. *size is the variable's size after a read; attributes may be null. On
// EFI_OUT_OF_RESOURCES *buffer is null.
EFI_STATUS ReadVariableAlloc(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* size, void** buffer);

// A new zeroed pool buffer with the variable and one byte more, so that a text value is
// always terminated; *size is the variable's size. Null when the variable is absent, empty or
// unreadable, or the pool has no room (*size is then 0). attributes may be null.
void* VarGetAllocated(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* size);
