// The language of the platform and the best language of a package list's strings.
#pragma once

#include <initializer_list>

#include "uefi/base.h"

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
