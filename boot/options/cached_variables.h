// The boot option manager's view of the variable cache: the cached BootOrder, DriverOrder and
// option counts, addressed by their variable-list index.
#pragma once

#include <optional>

#include "runtime/bytes.h"
#include "uefi/base.h"

// The cached value; nullopt when the list has no such index or the entry holds nothing.
std::optional<Bytes> CachedVariable(UINT32 index);
// Replaces the cached value with a copy, whatever its size was (an order shrinks when an option
// is deleted); false when the index is outside the list or the pool
// has no room (the old value then stays).
bool CacheVariable(UINT32 index, const void* value, UINTN size);
