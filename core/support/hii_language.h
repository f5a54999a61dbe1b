// The language of the platform, and strings of a package list in the best language it has.
#pragma once

#include <initializer_list>

#include "uefi/base.h"
#include "uefi/hii/package.h"

constexpr char kDefaultLanguage[] = "en-US";

// The platform's language (the global variable "PlatformLang"), read once and kept; with
// reread, read again. kDefaultLanguage when it cannot be read.
const char* PlatformLangGet(bool reread);

// Chooses from supported, a ";"-separated list of RFC 4646 languages, the entry that best
// answers the first candidate that has an answer (null candidates are skipped). An entry
// answers a candidate that it begins with ("en" answers "en-US"), or whose language part it
// shares ("en" and "en-GB" answer "en-US"). The first entry that the whole candidate agrees
// with wins; otherwise the last entry that answers. A new pool string, or null when no
// candidate has an answer.
char* BestLanguageSelect(const char* supported, std::initializer_list<const char*> candidates);

// A string of a package list in the platform's language, else "en-US", else the list's first
// language; a language the list turns down gives way to each of its languages in turn.
// *size is the buffer's bytes in and the string's bytes out, as HII String GetString has it.
// EFI_NOT_FOUND for a package list without languages.
EFI_STATUS HiiStringFetch(EFI_HII_HANDLE handle, EFI_STRING_ID id, UINTN* size, CHAR16* buffer);

// The same with language tried first.
EFI_STATUS HiiStringGetForLanguage(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* language, UINTN* size,
                                   CHAR16* buffer);
