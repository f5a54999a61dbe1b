#include "core/support/hex_text.h"

#include <cstring>

#include "core/support/pool.h"
#include "core/support/wide_string.h"

namespace {

constexpr UINTN kDigitsPerByte = 2;
constexpr UINTN kDigitsPerUnit = 4;
// Values longer than this many bytes are strings, not numbers.
constexpr UINTN kLongestNumber = 8;

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

UINTN CountDigits(const CHAR16* text) {
  UINTN n = 0;
  while (HexDigitValue(text[n]) >= 0) ++n;
  return n;
}

// Writes the low `digits` nibbles of value, most significant first.
CHAR16* PutDigits(CHAR16* out, UINT32 value, UINTN digits, const char* digitSet) {
  for (UINTN i = digits; i-- > 0;) *out++ = static_cast<UINT8>(digitSet[(value >> (4 * i)) & 0xF]);
  return out;
}

// The common first step of the decoders: count, check the room, report.
bool FitsDecoded(UINTN needed, UINTN* size, UINTN digits, UINTN* digitCount, EFI_STATUS* status) {
  if (digitCount) *digitCount = digits;
  if (digits == 0) {
    *size = 0;
    *status = EFI_SUCCESS;
    return false;
  }
  if (*size < needed) {
    *size = needed;
    *status = EFI_BUFFER_TOO_SMALL;
    return false;
  }
  *size = needed;
  *status = EFI_SUCCESS;
  return true;
}

}  // namespace

INT32 HexDigitValue(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

EFI_STATUS HexTextToBytes(UINT8* buffer, UINTN* size, const CHAR16* text, UINTN* digitCount) {
  const UINTN digits = CountDigits(text);
  EFI_STATUS status;
  if (!FitsDecoded((digits + 1) / kDigitsPerByte, size, digits, digitCount, &status)) return status;

  std::memset(buffer, 0, *size);
  for (UINTN k = 0; k < digits; ++k) {
    const auto nibble = static_cast<UINT8>(HexDigitValue(text[digits - 1 - k]));
    buffer[k / 2] |= (k % 2) ? static_cast<UINT8>(nibble << 4) : nibble;
  }
  return EFI_SUCCESS;
}

EFI_STATUS HexTextToWideString(CHAR16* buffer, UINTN* size, const CHAR16* text, UINTN* digitCount) {
  const UINTN digits = CountDigits(text);
  const UINTN units = (digits + kDigitsPerUnit - 1) / kDigitsPerUnit;
  EFI_STATUS status;
  if (!FitsDecoded(units * sizeof(CHAR16), size, digits, digitCount, &status)) return status;

  for (UINTN unit = 0; unit < units; ++unit) {
    CHAR16 value = 0;
    for (UINTN i = unit * kDigitsPerUnit; i < digits && i < (unit + 1) * kDigitsPerUnit; ++i) {
      value = static_cast<CHAR16>((value << 4) | HexDigitValue(text[i]));
    }
    buffer[unit] = value;
  }
  return EFI_SUCCESS;
}

void BytesToHexTextReversed(CHAR16* text, UINTN* length, const UINT8* bytes, UINTN count, UINTN end) {
  text[end] = 0;
  *length = end + 1;
  CHAR16* out = text + end;
  for (UINTN i = 0; i < count && static_cast<UINTN>(out - text) >= kDigitsPerByte; ++i) {
    out -= kDigitsPerByte;
    PutDigits(out, bytes[i], kDigitsPerByte, kUpperDigits);
  }
}

EFI_STATUS ConfigValueToHexText(CHAR16** text, UINTN* size, const UINT8* value, UINTN count) {
  const bool isString = count > kLongestNumber;
  UINTN characters = 0;
  if (isString) {
    // The value need not hold a terminator: the string ends at its first NUL or at count.
    CHAR16 unit;
    for (; characters < count / sizeof(CHAR16); ++characters) {
      std::memcpy(&unit, value + characters * sizeof(CHAR16), sizeof(unit));
      if (unit == 0) break;
    }
  }
  const UINTN digits = isString ? characters * kDigitsPerUnit : count * kDigitsPerByte;
  *size = (digits + 1) * sizeof(CHAR16);
  *text = static_cast<CHAR16*>(PoolAlloc(*size));
  if (!*text) return EFI_OUT_OF_RESOURCES;

  if (isString) {
    CHAR16* out = *text;
    for (UINTN i = 0; i < characters; ++i) {
      CHAR16 unit;
      std::memcpy(&unit, value + i * sizeof(CHAR16), sizeof(unit));
      out = PutDigits(out, unit, kDigitsPerUnit, kUpperDigits);
    }
    *out = 0;
  } else {
    UINTN length;
    BytesToHexTextReversed(*text, &length, value, count, digits);
  }
  return EFI_SUCCESS;
}

EFI_STATUS WideStringToHexText(CHAR16* text, UINTN* size, const CHAR16* s) {
  const UINTN characters = WideStrLen(s);
  const UINTN needed = (characters * kDigitsPerUnit + 1) * sizeof(CHAR16);
  const UINTN room = *size;
  *size = needed;
  if (room < needed) return EFI_BUFFER_TOO_SMALL;

  CHAR16* out = text;
  for (UINTN i = 0; i < characters; ++i) out = PutDigits(out, s[i], kDigitsPerUnit, kLowerDigits);
  *out = 0;
  return EFI_SUCCESS;
}

void BytesToHexTextLower(CHAR16* text, const UINT8* bytes, UINTN count) {
  for (UINTN i = 0; i < count; ++i) text = PutDigits(text, bytes[i], kDigitsPerByte, kLowerDigits);
  *text = 0;
}
