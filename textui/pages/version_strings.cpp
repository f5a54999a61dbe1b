// The title and version lines of the setup pages: formats in the driver's strings, filled in
// every language before setup is shown.
#include "core/post/version_strings.h"

#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"

namespace {

constexpr EFI_STRING_ID kTitleLineString = 3;
constexpr UINT32 kVersionMajor = 2;
constexpr UINT32 kVersionMinor = 0x17;
constexpr UINT32 kVersionBuild = 0x1246;
constexpr char kBuildYear[] = "2018";
constexpr UINTN kFormatRoom = 20;  // bytes a formatted line may grow by
const EFI_HII_HANDLE kOwnStrings = reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0});

// The year's digits as the digits of a hexadecimal number, so that "%04x" prints the year.
UINT32 YearAsHexDigits() {
  UINT32 year = 0;
  for (const char* c = kBuildYear; *c; ++c) year = (year << 4) | static_cast<UINT32>(*c - '0');
  return year;
}

// Formats the string in place in one language; false when the language has no such string.
template <typename... Values>
bool FormatString(EFI_STRING_ID id, const CHAR16* language, Values... values) {
  PoolPtr<CHAR16> format(HiiLoadString(kOwnStrings, id, language));
  if (!format) return false;
  const UINTN bytes = WideStrLen(format.Get()) * sizeof(CHAR16) + kFormatRoom;
  PoolPtr<CHAR16> text(static_cast<CHAR16*>(PoolAllocZeroed(bytes)));
  if (!text) return false;
  WideSPrint(text.Get(), bytes, format.Get(), values...);
  HiiStoreString(kOwnStrings, id, language, text.Get());
  return true;
}

}  // namespace

void PublishVersionStrings() {
  const UINT32 year = YearAsHexDigits();
  for (UINT32 i = 0; i < gLanguageCount; ++i) {
    const CHAR16* language = gLanguageList[i].WideCode;
    if (!FormatString(kVersionLineString, language, kVersionMajor, kVersionMinor, kVersionBuild, year)) return;
    FormatString(kTitleLineString, language, year);
  }
}
