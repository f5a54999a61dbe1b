// Stand-in for the value-descriptor release of the bound values until it is in the tree; the
// real header replaces this one at merge.
#pragma once

#include "uefi/base.h"

constexpr UINT32 VALUE_DESC_OPTIONS = 202;

// Frees a descriptor of that kind; an option list frees its option array first.
void FreeValueDescriptor(void* descriptor, UINT32 kind);
