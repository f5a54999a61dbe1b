#include "core/support/hii_language.h"

#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/support/wide_string.h"
#include "uefi/runtime_services.h"

namespace {

constexpr char kLanguageSeparator = ';';
constexpr char kRegionSeparator = '-';

char* gPlatformLang = nullptr;

enum class LanguageMatch { None, Region, Whole };

// Compares a candidate with one entry of the list, character by character from the start.
LanguageMatch MatchLanguage(const char* candidate, const char* entry, UINTN entryLength) {
  UINTN agreed = 0;
  bool passedHyphen = false;
  for (; candidate[agreed] && agreed < entryLength && candidate[agreed] == entry[agreed]; ++agreed) {
    passedHyphen |= candidate[agreed] == kRegionSeparator;
  }
  if (agreed == 0) return LanguageMatch::None;
  if (!candidate[agreed]) return LanguageMatch::Whole;
  passedHyphen |= candidate[agreed] == kRegionSeparator;
  return passedHyphen ? LanguageMatch::Region : LanguageMatch::None;
}

char* EntryDup(const char* entry, UINTN length) {
  auto* copy = static_cast<char*>(PoolAlloc(length + 1));
  if (!copy) return nullptr;
  for (UINTN i = 0; i < length; ++i) copy[i] = entry[i];
  copy[length] = 0;
  return copy;
}

}  // namespace

const char* PlatformLangGet(bool reread) {
  if (reread) FreePoolAndClear(&gPlatformLang);
  if (!gPlatformLang) {
    UINTN size = 0;
    gPlatformLang = static_cast<char*>(VarGetAllocated(u"PlatformLang", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size));
    if (gPlatformLang && !gPlatformLang[0]) FreePoolAndClear(&gPlatformLang);
  }
  return gPlatformLang ? gPlatformLang : kDefaultLanguage;
}

char* BestLanguageSelect(const char* supported, std::initializer_list<const char*> candidates) {
  if (!supported) return nullptr;
  for (const char* candidate : candidates) {
    if (!candidate) continue;
    const char* best = nullptr;
    UINTN bestLength = 0;
    for (const char* entry = supported; *entry;) {
      UINTN length = 0;
      while (entry[length] && entry[length] != kLanguageSeparator) ++length;
      const LanguageMatch match = length ? MatchLanguage(candidate, entry, length) : LanguageMatch::None;
      if (match != LanguageMatch::None) {
        best = entry;
        bestLength = length;
      }
      if (match == LanguageMatch::Whole) break;
      entry += length;
      if (*entry == kLanguageSeparator) ++entry;
    }
    if (best) return EntryDup(best, bestLength);
  }
  return nullptr;
}
