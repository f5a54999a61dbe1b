#include "core/support/hii_language.h"

#include "core/support/pool.h"
#include "core/support/variables.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/hii_string.h"
#include "uefi/runtime_services.h"

namespace {

constexpr char kLanguageSeparator = ';';
constexpr char kRegionSeparator = '-';

char* gPlatformLang = nullptr;
EFI_HII_STRING_PROTOCOL* gHiiString = nullptr;

// Calls visit(entry, length) for each entry of a ";"-separated list until it returns false.
template <typename Visit>
void ForEachLanguage(const char* list, Visit visit) {
  for (const char* entry = list; *entry;) {
    UINTN length = 0;
    while (entry[length] && entry[length] != kLanguageSeparator) ++length;
    if (length && !visit(entry, length)) return;
    entry += length;
    if (*entry == kLanguageSeparator) ++entry;
  }
}

char* LanguageDup(const char* entry, UINTN length) {
  auto* copy = static_cast<char*>(PoolAlloc(length + 1));
  if (!copy) return nullptr;
  for (UINTN i = 0; i < length; ++i) copy[i] = entry[i];
  copy[length] = 0;
  return copy;
}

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

EFI_HII_STRING_PROTOCOL* HiiString() {
  if (!gHiiString) {
    void* found = nullptr;
    if (gBS->LocateProtocol(&EFI_HII_STRING_PROTOCOL_GUID, nullptr, &found) == EFI_SUCCESS) {
      gHiiString = static_cast<EFI_HII_STRING_PROTOCOL*>(found);
    }
  }
  return gHiiString;
}

// The package list's languages, or null when it has none.
char* SupportedLanguages(EFI_HII_STRING_PROTOCOL* hiiString, EFI_HII_HANDLE handle) {
  UINTN size = 0;
  if (hiiString->GetLanguages(hiiString, handle, nullptr, &size) != EFI_BUFFER_TOO_SMALL) return nullptr;
  // One byte more than asked for, so that the list is terminated whatever the answer.
  PoolPtr<char> languages(static_cast<char*>(PoolAllocZeroed(size + 1)));
  if (!languages || hiiString->GetLanguages(hiiString, handle, languages.Get(), &size) != EFI_SUCCESS) return nullptr;
  if (!languages.Get()[0]) return nullptr;
  return languages.Release();
}

EFI_STATUS FetchInBestLanguage(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* requested, UINTN* size,
                               CHAR16* buffer) {
  EFI_HII_STRING_PROTOCOL* hiiString = HiiString();
  if (!hiiString) return EFI_NOT_FOUND;
  PoolPtr<char> supported(SupportedLanguages(hiiString, handle));
  if (!supported) return EFI_NOT_FOUND;

  PoolPtr<char> first;
  ForEachLanguage(supported.Get(), [&](const char* entry, UINTN length) {
    first.Reset(LanguageDup(entry, length));
    return false;
  });
  PoolPtr<char> chosen(
      BestLanguageSelect(supported.Get(), {requested, PlatformLangGet(false), kDefaultLanguage, first.Get()}));
  if (!chosen) return EFI_OUT_OF_RESOURCES;

  const UINTN room = *size;
  EFI_STATUS status = hiiString->GetString(hiiString, chosen.Get(), handle, id, buffer, size, nullptr);
  if (status != EFI_INVALID_LANGUAGE) return status;

  // Then the list's own languages, in its order, until one is not turned down.
  ForEachLanguage(supported.Get(), [&](const char* entry, UINTN length) {
    PoolPtr<char> language(LanguageDup(entry, length));
    if (!language) {
      status = EFI_OUT_OF_RESOURCES;
      return false;
    }
    *size = room;
    status = hiiString->GetString(hiiString, language.Get(), handle, id, buffer, size, nullptr);
    return status == EFI_INVALID_LANGUAGE;
  });
  return status;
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
    ForEachLanguage(supported, [&](const char* entry, UINTN length) {
      const LanguageMatch match = MatchLanguage(candidate, entry, length);
      if (match != LanguageMatch::None) {
        best = entry;
        bestLength = length;
      }
      return match != LanguageMatch::Whole;
    });
    if (best) return LanguageDup(best, bestLength);
  }
  return nullptr;
}

EFI_STATUS HiiStringFetch(EFI_HII_HANDLE handle, EFI_STRING_ID id, UINTN* size, CHAR16* buffer) {
  return FetchInBestLanguage(handle, id, nullptr, size, buffer);
}

EFI_STATUS HiiStringGetForLanguage(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* language, UINTN* size,
                                   CHAR16* buffer) {
  return FetchInBestLanguage(handle, id, language, size, buffer);
}
