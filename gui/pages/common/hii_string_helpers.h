// Two string services of the pages: fetching an HII string into a buffer that the caller keeps
// from call to call, and writing one computed text under one string id in every language of a
// package, so that an item bound to the id shows the text whatever language the user chose.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

// Fetches the string (platform language, then "en-US", then any) into *buffer, whose byte size
// is *size; a buffer that is too small is replaced by one of the size the string needs. A null
// buffer starts from size 0. EFI_OUT_OF_RESOURCES when the new buffer cannot be had (the old
// one is then gone and *buffer null); other failures are the fetch's own.
EFI_STATUS HiiStringFetchGrow(EFI_HII_HANDLE handle, EFI_STRING_ID id, UINTN* size, CHAR16** buffer);

// The longest text, terminator included, that SetHiiStringAllLanguages formats.
constexpr UINTN kHiiFormattedTextChars = 1024;

// Formats the text (WideFormat conventions) and stores it under id in every language that the
// package holds, stopping at the first language that refuses it; that refusal is the result.
EFI_STATUS SetHiiStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* format, ...);
