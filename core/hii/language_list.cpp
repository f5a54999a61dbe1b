#include "core/hii/language_list.h"

#include <cstring>

#include "core/hii/hii_strings.h"
#include "core/support/hii_language.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/support/wide_string.h"
#include "uefi/runtime_services.h"

LANGUAGE_ENTRY* gLanguageList = nullptr;
UINT32 gLanguageCount = 0;

namespace {

constexpr char kSeparator = ';';

UINT32 CountLanguages(const char* codes) {
  UINT32 count = 0;
  for (const char* at = codes; *at; ++at) {
    if (*at != kSeparator && (at == codes || at[-1] == kSeparator)) ++count;
  }
  return count;
}

// PlatformLangCodes, else PlatformLang, else the default language: a pool string.
char* OfferedLanguages() {
  for (const CHAR16* name : {u"PlatformLangCodes", u"PlatformLang"}) {
    UINTN size = 0;
    // VarGetAllocated adds a terminator after the bytes read.
    char* codes = static_cast<char*>(VarGetAllocated(name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size));
    if (codes && CountLanguages(codes) > 0) return codes;
    FreePool(codes);
  }
  return AsciiStrDup(kDefaultLanguage);
}

void FreeEntry(LANGUAGE_ENTRY* entry) {
  FreePoolAndClear(&entry->Code);
  FreePoolAndClear(&entry->WideCode);
  FreePoolAndClear(&entry->Name);
}

// The entry of one code (length characters at code); false when the pool has no room.
bool FillEntry(LANGUAGE_ENTRY* entry, const char* code, UINTN length) {
  *entry = LANGUAGE_ENTRY{};
  entry->Code = static_cast<char*>(PoolAllocZeroed(length + 1));
  if (entry->Code) std::memcpy(entry->Code, code, length);
  entry->WideCode = AsciiStrToWideDup(entry->Code);
  if (!entry->Code || !entry->WideCode) {
    FreeEntry(entry);
    return false;
  }
  entry->Name = HiiLoadString(kOwnStrings, kLanguageNameString, entry->WideCode);
  return true;
}

}  // namespace

void LoadLanguageList() {
  FreeLanguageList();
  const PoolPtr<char> codes(OfferedLanguages());
  if (!codes) return;
  const UINT32 count = CountLanguages(codes.Get());
  auto* list = static_cast<LANGUAGE_ENTRY*>(PoolAllocZeroed(count * sizeof(LANGUAGE_ENTRY)));
  if (!list) return;
  UINT32 filled = 0;
  for (const char* at = codes.Get(); *at;) {
    const char* end = at;
    while (*end && *end != kSeparator) ++end;
    if (end != at && FillEntry(&list[filled], at, static_cast<UINTN>(end - at))) ++filled;
    at = *end ? end + 1 : end;
  }
  gLanguageList = list;
  gLanguageCount = filled;
  // The names are stored once the list is complete: storing goes over every language of it.
  for (UINT32 i = 0; i < gLanguageCount; ++i) {
    LANGUAGE_ENTRY& entry = gLanguageList[i];
    if (entry.Name) entry.NameStringId = HiiStoreStringAllLanguages(kOwnStrings, 0, entry.Name);
  }
}

void FreeLanguageList() {
  for (UINT32 i = 0; i < gLanguageCount; ++i) FreeEntry(&gLanguageList[i]);
  FreePoolAndClear(&gLanguageList);
  gLanguageCount = 0;
}
