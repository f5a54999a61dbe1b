#include "core/post/version_strings.h"

#include <algorithm>

#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/firmware_volume2.h"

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

// The sign-on record: a freeform section of this file that begins with the subtype GUID, then
// "$SGN$", a version byte, two more bytes, the sign-on text and a second text (NUL-ended ASCII).
constexpr EFI_GUID kSignOnFile = {0xA59A0056, 0x3341, 0x44B5, {0x9C, 0x9C, 0x6D, 0x76, 0xF7, 0x67, 0x38, 0x17}};
constexpr EFI_GUID kSignOnSubtype = {0x2EBE0275, 0x6458, 0x4AF9, {0x91, 0xED, 0xD3, 0xF4, 0xED, 0xB1, 0x00, 0xAA}};
constexpr UINT8 kSignOnMark[] = {'$', 'S', 'G', 'N', '$'};
constexpr UINT8 kSignOnMinimumVersion = 2;

// The sign-on text of a section, widened; false when the section is not a valid record.
bool ParseSignOn(Bytes section, CHAR16 (&text)[kLineCapacity]) {
  ByteReader in(section);
  const auto subtype = in.Read<EFI_GUID>();
  const Bytes mark = in.ReadBytes(sizeof(kSignOnMark));
  const auto version = in.Read<UINT8>();
  in.Skip(2);
  if (!in.Ok() || subtype != kSignOnSubtype || !std::equal(mark.begin(), mark.end(), kSignOnMark) ||
      version < kSignOnMinimumVersion) {
    return false;
  }
  for (UINTN i = 0;; ++i) {
    const auto c = in.Read<UINT8>();
    if (!in.Ok() || i + 1 >= kLineCapacity) return false;  // the text must end within the section
    text[i] = c < 0x80 ? CHAR16{c} : u'?';
    if (c == 0) return true;
  }
}

// The first valid sign-on record of any volume.
bool ReadSignOnText(CHAR16 (&text)[kLineCapacity]) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, nullptr, &count, &handles))) {
    return false;
  }
  const PoolPtr<EFI_HANDLE> handleBuffer(handles);
  for (UINTN h = 0; h < count; ++h) {
    void* interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[h], &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &interface))) continue;
    auto* volume = static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(interface);
    for (UINTN instance = 0;; ++instance) {
      void* buffer = nullptr;
      UINTN size = 0;
      UINT32 authentication = 0;
      if (EFI_ERROR(volume->ReadSection(volume, &kSignOnFile, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance, &buffer,
                                        &size, &authentication))) {
        break;
      }
      const PoolPtr<UINT8> section(static_cast<UINT8*>(buffer));
      if (ParseSignOn(Bytes(section.Get(), size), text)) return true;
    }
  }
  return false;
}

}  // namespace

void FormatSignOnLine(CHAR16* line, UINTN capacity) {
  if (!line || capacity == 0) return;
  line[0] = 0;
  CHAR16 format[kLineCapacity] = {};
  if (!ReadSignOnText(format)) {
    const PoolPtr<CHAR16> own(HiiLoadString(kOwnStrings, kVersionLineString, nullptr));
    if (!own || WideStrLen(own.Get()) >= kLineCapacity) return;
    for (UINTN i = 0; own.Get()[i]; ++i) format[i] = own.Get()[i];
  }
  CHAR16 text[kLineCapacity] = {};
  if (!FormatVersionLine(format, text) || WideStrLen(text) >= capacity) return;
  for (UINTN i = 0; i <= WideStrLen(text); ++i) line[i] = text[i];
}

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
