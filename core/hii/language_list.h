// The languages the setup offers, in the order it offers them, built from PlatformLangCodes when
// the POST screen is set up; the string services read it.
#pragma once

#include "uefi/base.h"

struct LANGUAGE_ENTRY {
  char* Code;           // ASCII, as in PlatformLang ("en-US")
  CHAR16* WideCode;     // the same code in UTF-16
  CHAR16* Name;         // the language's own name
  UINT16 NameStringId;  // that name, stored in every language of the driver's strings
};

extern LANGUAGE_ENTRY* gLanguageList;
extern UINT32 gLanguageCount;

// The string of the driver's own package that holds, in each language, that language's name.
constexpr UINT16 kLanguageNameString = 1;

// (Re)builds the list: the languages of PlatformLangCodes ("en-US;fr-FR", empty entries left
// out); without them, PlatformLang alone; without that, "en-US". Each entry's name is the
// driver's own name string in that language, and is stored under one new id in every
// language, so that a language list shows each language in its own words. A language whose
// copies do not fit in the pool is left out.
void LoadLanguageList();
// Frees the list.
void FreeLanguageList();
