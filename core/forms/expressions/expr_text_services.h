// What the expression engine calls in the text-mode layer above it; that layer defines these.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

// Stores text as a new string in every language the setup offers, under one id where the
// languages allow it. The id, or 0xFFFF when the string could not be created at all.
EFI_STRING_ID HiiAddStringAllLanguages(EFI_HII_HANDLE handle, const CHAR16* text);
