// The languages the setup offers, in the order it offers them. The boot options layer builds the
// list from PlatformLangCodes when the POST screen is set up; the string services read it.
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
