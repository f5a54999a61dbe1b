#include "gui/toolkit/bound_value.h"

#include "core/support/format.h"
#include "core/support/hex_text.h"
#include "core/support/pool.h"
#include "core/support/secret.h"
#include "core/support/wide_string.h"

namespace {

constexpr UINTN kDateTextChars = 11;      // "mm/dd/yyyy"
constexpr UINTN kTimeTextChars = 9;       // "hh:mm:ss"
constexpr UINTN kShortTimeTextChars = 6;  // "hh:mm"
constexpr UINT32 kDecimalRadix = 10;
constexpr UINT32 kHexRadix = 16;
constexpr UINT32 kHexDigitBits = 4;

bool IsNumericType(UINT32 type) {
  return (type >= VALUE_U8 && type <= VALUE_U64) || (type >= VALUE_I8 && type <= VALUE_I64);
}

CHAR16* NewText(UINTN characters) { return static_cast<CHAR16*>(PoolAllocZeroed(characters * sizeof(CHAR16))); }

// Leading blanks, an optional sign, then decimal digits; anything after them is ignored.
// Wraps like an unsigned 64-bit sum, so that "-1" and "18446744073709551615" agree.
UINT64 ReadDecimal(const CHAR16* text) {
  while (*text == u' ' || *text == u'\t') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  UINT64 magnitude = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) magnitude = magnitude * kDecimalRadix + (*text - u'0');
  return negative ? 0 - magnitude : magnitude;
}

constexpr INT64 kByteRange = 0x100;
constexpr UINT8 kByteSignBit = 0x80;

INT64 SignExtendByte(UINT8 byte) { return byte >= kByteSignBit ? INT64{byte} - kByteRange : INT64{byte}; }

UINT64* NewValue(UINT64 value) {
  auto* out = static_cast<UINT64*>(PoolAlloc(sizeof(UINT64)));
  if (out) *out = value;
  return out;
}

UINT32 CountDigits(UINT64 magnitude, UINT32 radix) {
  UINT32 digits = 0;
  for (; magnitude != 0; magnitude /= radix) ++digits;
  return digits;
}

}  // namespace

INT64 ReadTypedInteger(const void* raw, INT64* value, UINT32 type) {
  INT64 read = 0;
  switch (type) {
    case VALUE_U8: read = *static_cast<const UINT8*>(raw); break;
    case VALUE_U16: read = *static_cast<const UINT16*>(raw); break;
    case VALUE_U32: read = *static_cast<const UINT32*>(raw); break;
    case VALUE_U64:
    case VALUE_I64: read = *static_cast<const INT64*>(raw); break;
    case VALUE_I8: read = SignExtendByte(*static_cast<const UINT8*>(raw)); break;
    case VALUE_I16: read = *static_cast<const INT16*>(raw); break;
    case VALUE_I32: read = *static_cast<const INT32*>(raw); break;
    default: return 1;
  }
  *value = read;
  return read;
}

void Int64ToDecimalText(INT64 value, CHAR16* buffer) {
  CHAR16 reversed[kIntegerTextChars];
  // The magnitude as unsigned, so that the most negative value has one too.
  UINT64 magnitude = value < 0 ? 0 - static_cast<UINT64>(value) : static_cast<UINT64>(value);
  UINTN count = 0;
  do {
    reversed[count++] = static_cast<CHAR16>(u'0' + magnitude % kDecimalRadix);
    magnitude /= kDecimalRadix;
  } while (magnitude != 0);
  if (value < 0) *buffer++ = u'-';
  while (count > 0) *buffer++ = reversed[--count];
  *buffer = 0;
}

void IntegerValueToText(const void* raw, CHAR16** text, UINT32 type, UINT8 base) {
  if (!IsNumericType(type)) {
    *text = nullptr;
    return;
  }
  *text = NewText(kIntegerTextChars);
  if (!*text) return;
  INT64 value = 0;
  ReadTypedInteger(raw, &value, type);
  if (base == kBaseSignedDecimal || base == kBaseUnsignedDecimal) {
    Int64ToDecimalText(value, *text);
  } else if (base == kBaseHexadecimal) {
    WideFormat(*text, kIntegerTextChars, u"%lX", static_cast<UINT64>(value));
  }
}

void TimeValueToText(const EFI_TIME* time, CHAR16** text, UINT32 type, bool shortForm) {
  if (type != VALUE_TIME && type != VALUE_TIME_SHORT) return;
  const UINTN size = shortForm ? kShortTimeTextChars : kTimeTextChars;
  *text = NewText(size);
  if (!*text) return;
  if (shortForm) {
    WideFormat(*text, size, u"%02d:%02d", time->Hour, time->Minute);
  } else {
    WideFormat(*text, size, u"%02d:%02d:%02d", time->Hour, time->Minute, time->Second);
  }
}

void BoundValueToText(const void* raw, CHAR16** text, UINT32 type, UINT8 base) {
  *text = nullptr;
  if (IsNumericType(type)) return IntegerValueToText(raw, text, type, base);
  const auto* time = static_cast<const EFI_TIME*>(raw);
  switch (type) {
    case VALUE_TEXT:
    case VALUE_OPTION_TEXT:
    case VALUE_PASSWORD:
    case VALUE_TEXT_RESERVED:
    case VALUE_MONITOR_TEXT: *text = WideStrDup(static_cast<const CHAR16*>(raw)); return;
    case VALUE_BOOLEAN: *text = WideStrDup(*static_cast<const UINT8*>(raw) != 0 ? u"1" : u"0"); return;
    case VALUE_DATE:
      *text = NewText(kDateTextChars);
      if (*text) WideFormat(*text, kDateTextChars, u"%02d/%02d/%04d", time->Month, time->Day, time->Year);
      return;
    case VALUE_TIME: return TimeValueToText(time, text, type, false);
    case VALUE_TIME_SHORT: return TimeValueToText(time, text, type, true);
    default: return;
  }
}

void TextToBoundValue(const CHAR16* text, void** value, UINT32 type, UINT8 base) {
  if (IsNumericType(type)) {
    UINT64* hex = nullptr;
    const bool isHex = HexTextToUint64(text, &hex);
    if (!isHex && base == kBaseHexadecimal) {
      *value = nullptr;
    } else if (base == kBaseSignedDecimal || base == kBaseUnsignedDecimal) {
      FreePool(hex);
      *value = NewValue(ReadDecimal(text));
    } else if (isHex) {
      *value = hex;
    }
    return;
  }
  switch (type) {
    case VALUE_TEXT:
    case VALUE_OPTION_TEXT:
    case VALUE_PASSWORD: *value = WideStrDup(text); return;
    case VALUE_BOOLEAN:
    case VALUE_DATE:
    case VALUE_TIME: return;
    default: *value = nullptr; return;
  }
}

bool HexTextToUint64(const CHAR16* text, UINT64** value) {
  UINT64 sum = 0;
  for (; *text != 0; ++text) {
    const INT32 digit = HexDigitValue(*text);
    if (digit < 0) return false;
    // A digit shifted out of the top would be a different number, not a rounded one.
    if (sum >> (64 - kHexDigitBits) != 0) return false;
    sum = (sum << kHexDigitBits) | static_cast<UINT64>(digit);
  }
  UINT64* out = NewValue(sum);
  if (!out) return false;
  *value = out;
  return true;
}

UINT32 BoundValueDigitCount(const void* raw, UINT8 base, UINT32 type) {
  INT64 value = 0;
  ReadTypedInteger(raw, &value, type);
  const auto bits = static_cast<UINT64>(value);
  switch (base) {
    case kBaseSignedDecimal:
      if (value < 0) return CountDigits(0 - bits, kDecimalRadix) + 1;
      return CountDigits(bits, kDecimalRadix);
    case kBaseUnsignedDecimal: return CountDigits(bits, kDecimalRadix);
    case kBaseHexadecimal: return CountDigits(bits, kHexRadix);
    default: return 0;
  }
}

void FreeBoundValue(void* value, UINT32 type) {
  if (type == VALUE_PASSWORD) {
    auto* text = static_cast<CHAR16*>(value);
    return WideStrFreeZeroed(&text);
  }
  FreePool(value);
}

void FreeValueDescriptor(void* descriptor, UINT32 kind) {
  if (!descriptor) return;
  if (kind == VALUE_DESC_OPTIONS) {
    auto* options = static_cast<VALUE_DESC_OPTIONS_RECORD*>(descriptor);
    if (options->OptionCount != 0 && options->Options) {
      for (UINT32 i = 0; i < options->OptionCount; ++i) FreePool(options->Options[i].Text);
      FreePool(options->Options);
    }
  }
  FreePool(descriptor);
}
