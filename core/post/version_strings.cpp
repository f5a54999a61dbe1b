#include "core/post/version_strings.h"

#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"

namespace {

// Where each character of the service's answer goes in the version line.
struct DIGIT_MOVE {
  UINT8 From;
  UINT8 To;
};
constexpr DIGIT_MOVE kDigitMoves[] = {{0, 8},  {2, 10},  {3, 11},  {5, 13},  {6, 14}, {7, 15},
                                      {8, 16}, {10, 33}, {11, 34}, {12, 35}, {13, 36}};
constexpr UINTN kAnswerLength = 14;
constexpr UINTN kLineLength = 37;  // through the last year digit
constexpr UINTN kAnswerCapacity = 64;

// The sign-on numbers a version line that is still a format is filled with: major, minor, build
// and the build year, each printed in hexadecimal.
constexpr UINT32 kSignOnMajor = 2;
constexpr UINT32 kSignOnMinor = 0x17;
constexpr UINT32 kSignOnBuild = 0x1246;
constexpr UINT32 kSignOnYear = 0x2018;
constexpr UINTN kSignOnValues = 4;
constexpr UINTN kLineCapacity = 160;

// A format whose directives are only numbers (an optional 0 and width, then x, X, d or u; "%%"
// for a percent sign), at most as many as there are sign-on numbers. Any other directive would
// read an argument that is not there.
bool HasOnlyNumberDirectives(const CHAR16* format) {
  UINTN directives = 0;
  for (const CHAR16* c = format; *c; ++c) {
    if (*c != u'%') continue;
    if (*++c == u'%') continue;
    while (*c >= u'0' && *c <= u'9') ++c;
    if (*c != u'x' && *c != u'X' && *c != u'd' && *c != u'u') return false;
    if (++directives > kSignOnValues) return false;
  }
  return true;
}

// The line as text: a line that is still a format is filled with the sign-on numbers first.
bool FormatVersionLine(const CHAR16* line, CHAR16 (&text)[kLineCapacity]) {
  if (WideStrLen(line) >= kLineCapacity / 2 || !HasOnlyNumberDirectives(line)) return false;
  WideSPrint(text, sizeof(text), line, kSignOnMajor, kSignOnMinor, kSignOnBuild, kSignOnYear);
  return true;
}

// The service's answer, or false when there is none of the needed length.
bool ReadFirmwareVersion(CHAR16 (&answer)[kAnswerCapacity]) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&FIRMWARE_VERSION_PROTOCOL_GUID, nullptr, &interface)) || !interface) return false;
  auto* service = static_cast<FIRMWARE_VERSION_PROTOCOL*>(interface);
  UINTN size = sizeof(answer) - sizeof(CHAR16);
  if (!service->GetItem || EFI_ERROR(service->GetItem(kFirmwareVersionItem, answer, &size))) return false;
  answer[kAnswerCapacity - 1] = 0;
  return WideStrLen(answer) >= kAnswerLength;
}

}  // namespace

void RefreshVersionStrings() {
  for (UINT32 i = 0; i < gLanguageCount; ++i) {
    const CHAR16* language = gLanguageList[i].WideCode;
    PoolPtr<CHAR16> line(HiiLoadString(kOwnStrings, kVersionLineString, language));
    if (!line) return;
    CHAR16 answer[kAnswerCapacity] = {};
    CHAR16 text[kLineCapacity] = {};
    if (!ReadFirmwareVersion(answer) || !FormatVersionLine(line.Get(), text) || WideStrLen(text) < kLineLength) {
      continue;
    }
    for (const DIGIT_MOVE& move : kDigitMoves) text[move.To] = answer[move.From];
    HiiStoreString(kOwnStrings, kVersionLineString, language, text);
  }
}
