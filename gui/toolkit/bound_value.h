// The values that widgets show and edit, and their wide-text forms.
//
// A bound value is the raw bytes of a setup question (an integer, a text, a date or a time);
// VALUE_TYPE says how to read them. A value descriptor says which values are allowed: an option
// list, a numeric range with its step and display base, or the length limits of a text.
#pragma once

#include "uefi/base.h"

enum VALUE_TYPE : UINT32 {
  VALUE_U8 = 101,
  VALUE_U16 = 102,
  VALUE_U32 = 103,
  VALUE_U64 = 104,  // read as a signed 64-bit value
  VALUE_TEXT = 105,
  VALUE_OPTION_TEXT = 106,
  VALUE_BOOLEAN = 107,
  VALUE_DATE = 108,
  VALUE_TIME = 109,
  VALUE_I8 = 110,
  VALUE_I16 = 111,
  VALUE_I32 = 112,
  VALUE_I64 = 113,
  VALUE_PASSWORD = 114,
  VALUE_TEXT_RESERVED = 115,  // shown as text, never converted back
  VALUE_TIME_SHORT = 116,
  VALUE_MONITOR_TEXT = 117,  // a live monitor reading: bound and shown as text
};

// How a number is shown and read back.
enum VALUE_DISPLAY_BASE : UINT8 {
  kBaseSignedDecimal = 0,
  kBaseUnsignedDecimal = 16,
  kBaseHexadecimal = 32,  // upper-case digits, no leading zeros
};

enum VALUE_DESC_KIND : UINT32 {
  VALUE_DESC_PLAIN = 201,
  VALUE_DESC_OPTIONS = 202,
  VALUE_DESC_OPTION = 203,  // the tag of one option record
  VALUE_DESC_I8 = 204,
  VALUE_DESC_I16 = 205,
  VALUE_DESC_I32 = 206,
  VALUE_DESC_I64 = 207,
  VALUE_DESC_U8 = 208,
  VALUE_DESC_U16 = 209,
  VALUE_DESC_U32 = 210,
  VALUE_DESC_U64 = 211,
};

// Length limits of a text or password.
struct VALUE_DESC_PLAIN_RECORD {
  UINT32 Kind;
  UINT16 Minimum;
  UINT16 Maximum;
};

struct VALUE_OPTION {
  UINT32 Tag;  // VALUE_DESC_OPTION
  UINT8 Flag;
  UINT32 TextType;  // VALUE_TEXT
  CHAR16* Text;     // a pool copy; null for an option without text
};

// Counts are kept at full width: a list of more than 255 options must not wrap to a short one.
struct VALUE_DESC_OPTIONS_RECORD {
  UINT32 Kind;
  UINT32 OptionCount;
  VALUE_OPTION* Options;  // OptionCount records in one pool block
};

// Numeric ranges. The step has the width of the range, so no step the question allows is cut.
// Signed kinds carry base 0; unsigned kinds carry 16 or 32.
template <typename T>
struct VALUE_DESC_RANGE {
  UINT32 Kind;
  T Minimum;
  T Maximum;
  T Step;
  UINT8 Base;
};
using VALUE_DESC_RANGE8 = VALUE_DESC_RANGE<UINT8>;
using VALUE_DESC_RANGE16 = VALUE_DESC_RANGE<UINT16>;
using VALUE_DESC_RANGE32 = VALUE_DESC_RANGE<UINT32>;
using VALUE_DESC_RANGE64 = VALUE_DESC_RANGE<UINT64>;
static_assert(sizeof(VALUE_DESC_RANGE32::Step) == sizeof(UINT32) && sizeof(VALUE_DESC_RANGE64::Step) == sizeof(UINT64));

// The text buffer of an integer: sign, 19 digits and the terminator fit in 21 characters.
constexpr UINTN kIntegerTextChars = 21;

// Reads an integer of any numeric type, sign- or zero-extended to 64 bits, into value and
// returns it. A non-numeric type writes nothing and returns 1.
INT64 ReadTypedInteger(const void* raw, INT64* value, UINT32 type);
// Decimal text of value into buffer (kIntegerTextChars characters suffice).
void Int64ToDecimalText(INT64 value, CHAR16* buffer);
// A new text of a numeric value in the given base; null for other types. An unknown base
// gives an empty text.
void IntegerValueToText(const void* raw, CHAR16** text, UINT32 type, UINT8 base);
// "hh:mm:ss", or "hh:mm" when shortForm; only for VALUE_TIME and VALUE_TIME_SHORT.
void TimeValueToText(const EFI_TIME* time, CHAR16** text, UINT32 type, bool shortForm);
// A new text of a value of any type; null for unknown types or when the pool has no room.
void BoundValueToText(const void* raw, CHAR16** text, UINT32 type, UINT8 base);
// The reverse: a new raw value read from text (see the definition for which types change it).
void TextToBoundValue(const CHAR16* text, void** value, UINT32 type, UINT8 base);
// Reads text as hexadecimal into a new 8-byte value. False, value untouched, for a character
// that is not a hexadecimal digit or a number that does not fit 64 bits. An empty text is 0.
bool HexTextToUint64(const CHAR16* text, UINT64** value);
// Digits the value takes in the base (with the sign for negative values in base 0); 0 for 0.
UINT32 BoundValueDigitCount(const void* raw, UINT8 base, UINT32 type);
// Frees a raw value or a text made by the functions above; passwords are wiped first.
void FreeBoundValue(void* value, UINT32 type);
// Frees a descriptor of any kind, with its option array; null does nothing.
void FreeValueDescriptor(void* descriptor, UINT32 kind);
