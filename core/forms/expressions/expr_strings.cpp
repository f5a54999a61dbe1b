// The string operators of the expressions. Texts come from the HII strings of the control's
// form set and every new text is stored there as a new string id.
#include "core/forms/expressions/expr_internal.h"
#include "core/support/format.h"
#include "core/support/wide_string.h"

EFI_UNICODE_COLLATION_PROTOCOL* gUnicodeCollation = nullptr;

namespace {

constexpr UINT64 kNotFound = ~UINT64{0};
constexpr UINTN kNumberTextCharacters = 30;

bool IsHexDigit(CHAR16 c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }
UINT64 HexDigitValue(CHAR16 c) { return c <= u'9' ? c - u'0' : c - u'A' + 10; }

// Upper-cases a-z only, whatever the language.
void UpperCaseAscii(CHAR16* text) {
  for (; *text; ++text)
    if (*text >= u'a' && *text <= u'z') *text = static_cast<CHAR16>(*text - u'a' + u'A');
}

// The text of count characters from start, as a new string.
EFI_STATUS NewSubstring(const SETUP_CONTROL* control, const CHAR16* start, UINTN count, EXPR_VALUE* result) {
  PoolPtr<CHAR16> piece(static_cast<CHAR16*>(PoolAlloc((count + 1) * sizeof(CHAR16))));
  if (!piece) return EFI_OUT_OF_RESOURCES;
  std::memcpy(piece.Get(), start, count * sizeof(CHAR16));
  piece.Get()[count] = 0;
  return ExprNewString(control, piece.Get(), result);
}

// Pops an index, then two strings, and loads their texts: upper was pushed after lower.
EFI_STATUS PopIndexAndTwoTexts(const SETUP_CONTROL* control, UINT64* index, PoolPtr<CHAR16>* upper,
                               PoolPtr<CHAR16>* lower) {
  EXPR_VALUE number, upperString, lowerString;
  EFI_STATUS status = ExprPop(&number, &upperString, &lowerString);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsNumber(number) || !ExprIsString(upperString) || !ExprIsString(lowerString)) return EFI_UNSUPPORTED;
  *index = number.Number();
  status = ExprLoadText(control, lowerString, lower);
  if (EFI_ERROR(status)) return status;
  return ExprLoadText(control, upperString, upper);
}

// The position of the first piece of text between whole occurrences of delimiter, and its length.
bool FindToken(const CHAR16* text, const CHAR16* delimiter, UINT64 index, const CHAR16** piece, UINTN* length) {
  const UINTN delimiterLength = WideStrLen(delimiter);
  if (delimiterLength == 0) {
    // Without a delimiter the whole text is the one piece.
    *piece = text;
    *length = WideStrLen(text);
    return index == 0;
  }
  for (UINT64 k = 0;; ++k) {
    const CHAR16* next = WideStrFind(text, delimiter);
    if (k == index) {
      *piece = text;
      *length = next ? static_cast<UINTN>(next - text) : WideStrLen(text);
      return true;
    }
    if (!next) return false;
    text = next + delimiterLength;
  }
}

// Whether c lies in one of the ranges, given as pairs of characters low, high.
bool InRanges(CHAR16 c, const CHAR16* ranges) {
  for (; ranges[0] && ranges[1]; ranges += 2)
    if (c >= ranges[0] && c <= ranges[1]) return true;
  return false;
}

}  // namespace

EFI_STATUS ExprLoadText(const SETUP_CONTROL* control, const EXPR_VALUE& value, PoolPtr<CHAR16>* text) {
  text->Reset(gExprContext->LoadString(control->HiiHandle, value.StringId()));
  return *text ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS ExprNewString(const SETUP_CONTROL* control, const CHAR16* text, EXPR_VALUE* result) {
  const EFI_STRING_ID id = gExprContext->AddString(control->HiiHandle, text);
  if (id == kExprNoStringId) return EFI_OUT_OF_RESOURCES;
  *result = EXPR_VALUE::FromStringId(id);
  return EFI_SUCCESS;
}

EFI_STATUS ExprCollation(EFI_UNICODE_COLLATION_PROTOCOL** collation) {
  if (!gUnicodeCollation) {
    const EFI_STATUS status = gExprContext->LocateCollation(&gUnicodeCollation);
    if (EFI_ERROR(status)) {
      gUnicodeCollation = nullptr;
      return status;
    }
  }
  *collation = gUnicodeCollation;
  return EFI_SUCCESS;
}

EFI_STATUS ExprChangeCase(const SETUP_CONTROL* control, bool upper, EXPR_VALUE* result) {
  EXPR_VALUE value;
  EFI_STATUS status = ExprPop(&value);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsString(value)) return EFI_UNSUPPORTED;
  PoolPtr<CHAR16> text;
  status = ExprLoadText(control, value, &text);
  if (EFI_ERROR(status)) return status;
  EFI_UNICODE_COLLATION_PROTOCOL* collation;
  status = ExprCollation(&collation);
  if (EFI_ERROR(status)) return status;
  (upper ? collation->StrUpr : collation->StrLwr)(collation, text.Get());
  return ExprNewString(control, text.Get(), result);
}

EFI_STATUS ExprLength(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  EXPR_VALUE value;
  EFI_STATUS status = ExprPop(&value);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsString(value)) return EFI_INVALID_PARAMETER;
  PoolPtr<CHAR16> text;
  if (EFI_ERROR(ExprLoadText(control, value, &text))) return EFI_INVALID_PARAMETER;
  *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, WideStrLen(text.Get()));
  return EFI_SUCCESS;
}

EFI_STATUS ExprToBoolean(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  EXPR_VALUE value;
  EFI_STATUS status = ExprPop(&value);
  if (EFI_ERROR(status)) return status;
  if (ExprIsScalar(value)) {
    *result = EXPR_VALUE::FromBoolean(value.Number() != 0);
  } else if (ExprIsString(value)) {
    PoolPtr<CHAR16> text;
    if (EFI_ERROR(ExprLoadText(control, value, &text))) return EFI_INVALID_PARAMETER;
    if (WideStrCmp(text.Get(), u"true") == 0) {
      *result = EXPR_VALUE::FromBoolean(true);
    } else if (WideStrCmp(text.Get(), u"false") == 0) {
      *result = EXPR_VALUE::FromBoolean(false);
    } else {
      *result = EXPR_VALUE::None();
    }
  } else {
    *result = value;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ExprStringRef2(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  EXPR_VALUE value;
  EFI_STATUS status = ExprPop(&value);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsNumber(value) || value.Number() > 0xFFFF) return EFI_NOT_FOUND;
  const EXPR_VALUE reference = EXPR_VALUE::FromStringId(static_cast<EFI_STRING_ID>(value.Number()));
  PoolPtr<CHAR16> text;
  if (!EFI_ERROR(ExprLoadText(control, reference, &text))) {
    *result = reference;
    return EFI_SUCCESS;
  }
  return ExprNewString(control, u"", result);
}

EFI_STATUS ExprToString(const SETUP_CONTROL* control, UINT8 format, EXPR_VALUE* result) {
  EXPR_VALUE value;
  EFI_STATUS status = ExprPop(&value);
  if (EFI_ERROR(status)) return status;
  if (ExprIsString(value)) {
    *result = value;
    return EFI_SUCCESS;
  }
  if (value.Type == EFI_IFR_TYPE_BOOLEAN) return ExprNewString(control, value.Boolean() ? u"True" : u"False", result);
  if (!ExprIsNumber(value)) return EFI_UNSUPPORTED;
  const CHAR16* pattern;
  switch (format) {
    case EFI_IFR_STRING_UNSIGNED_DEC:
    case EFI_IFR_STRING_SIGNED_DEC: pattern = u"%ld"; break;
    case EFI_IFR_STRING_UNSIGNED_HEX: pattern = u"%lx"; break;
    case EFI_IFR_STRING_SIGNED_HEX: pattern = u"%lX"; break;
    default: return EFI_UNSUPPORTED;
  }
  CHAR16 text[kNumberTextCharacters];
  WideFormat(text, kNumberTextCharacters, pattern, value.Number());
  return ExprNewString(control, text, result);
}

EFI_STATUS ExprToUint(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  EXPR_VALUE value;
  EFI_STATUS status = ExprPop(&value);
  if (EFI_ERROR(status)) return status;
  if (ExprIsScalar(value)) {
    *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, value.Number());
    return EFI_SUCCESS;
  }
  if (!ExprIsString(value)) return EFI_UNSUPPORTED;
  PoolPtr<CHAR16> text;
  status = ExprLoadText(control, value, &text);
  if (EFI_ERROR(status)) return status;
  UpperCaseAscii(text.Get());
  // Only a hexadecimal number after "0X" counts; a text without one is 0.
  UINT64 number = 0;
  if (const CHAR16* prefix = WideStrFind(text.Get(), u"0X")) {
    for (const CHAR16* digit = prefix + 2; IsHexDigit(*digit); ++digit) number = (number << 4) | HexDigitValue(*digit);
  }
  *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, number);
  return EFI_SUCCESS;
}

EFI_STATUS ExprCatenate(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  EXPR_VALUE right, left;
  EFI_STATUS status = ExprPop(&right, &left);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsString(right) || !ExprIsString(left)) return EFI_UNSUPPORTED;
  PoolPtr<CHAR16> leftText, rightText;
  status = ExprLoadText(control, left, &leftText);
  if (!EFI_ERROR(status)) status = ExprLoadText(control, right, &rightText);
  if (EFI_ERROR(status)) return status;
  const UINTN leftLength = WideStrLen(leftText.Get());
  const UINTN rightLength = WideStrLen(rightText.Get());
  PoolPtr<CHAR16> joined(static_cast<CHAR16*>(PoolAlloc((leftLength + rightLength + 1) * sizeof(CHAR16))));
  if (!joined) return EFI_OUT_OF_RESOURCES;
  std::memcpy(joined.Get(), leftText.Get(), leftLength * sizeof(CHAR16));
  std::memcpy(joined.Get() + leftLength, rightText.Get(), (rightLength + 1) * sizeof(CHAR16));
  return ExprNewString(control, joined.Get(), result);
}

EFI_STATUS ExprMatch(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  EXPR_VALUE string, pattern;
  EFI_STATUS status = ExprPop(&string, &pattern);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsString(string) || !ExprIsString(pattern)) return EFI_UNSUPPORTED;
  PoolPtr<CHAR16> stringText, patternText;
  status = ExprLoadText(control, string, &stringText);
  if (!EFI_ERROR(status)) status = ExprLoadText(control, pattern, &patternText);
  if (EFI_ERROR(status)) return status;
  EFI_UNICODE_COLLATION_PROTOCOL* collation;
  status = ExprCollation(&collation);
  if (EFI_ERROR(status)) return status;
  *result = EXPR_VALUE::FromBoolean(collation->MetaiMatch(collation, stringText.Get(), patternText.Get()));
  return EFI_SUCCESS;
}

EFI_STATUS ExprFind(const SETUP_CONTROL* control, UINT8 format, EXPR_VALUE* result) {
  if (format != EFI_IFR_FF_CASE_SENSITIVE && format != EFI_IFR_FF_CASE_INSENSITIVE) return EFI_UNSUPPORTED;
  UINT64 index;
  PoolPtr<CHAR16> wanted, searched;
  const EFI_STATUS status = PopIndexAndTwoTexts(control, &index, &wanted, &searched);
  if (EFI_ERROR(status)) return status;
  if (format == EFI_IFR_FF_CASE_INSENSITIVE) {
    UpperCaseAscii(wanted.Get());
    UpperCaseAscii(searched.Get());
  }
  UINT64 position = kNotFound;
  if (index < WideStrLen(searched.Get())) {
    if (const CHAR16* found = WideStrFind(searched.Get() + index, wanted.Get())) position = found - searched.Get();
  }
  *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, position);
  return EFI_SUCCESS;
}

EFI_STATUS ExprMid(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  EXPR_VALUE length, index, string;
  EFI_STATUS status = ExprPop(&length, &index, &string);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsNumber(length) || !ExprIsNumber(index) || !ExprIsString(string)) return EFI_UNSUPPORTED;
  PoolPtr<CHAR16> text;
  status = ExprLoadText(control, string, &text);
  if (EFI_ERROR(status)) return status;
  const UINT64 textLength = WideStrLen(text.Get());
  const UINT64 start = index.Number();
  if (length.Number() == 0 || start >= textLength) return ExprNewString(control, u"", result);
  const UINT64 count = length.Number() < textLength - start ? length.Number() : textLength - start;
  return NewSubstring(control, text.Get() + start, count, result);
}

EFI_STATUS ExprToken(const SETUP_CONTROL* control, EXPR_VALUE* result) {
  UINT64 index;
  PoolPtr<CHAR16> delimiter, text;
  const EFI_STATUS status = PopIndexAndTwoTexts(control, &index, &delimiter, &text);
  if (EFI_ERROR(status)) return status;
  const CHAR16* piece;
  UINTN length;
  if (!FindToken(text.Get(), delimiter.Get(), index, &piece, &length)) return ExprNewString(control, u"", result);
  return NewSubstring(control, piece, length, result);
}

EFI_STATUS ExprSpan(const SETUP_CONTROL* control, UINT8 flags, EXPR_VALUE* result) {
  if (flags != EFI_IFR_FLAGS_FIRST_MATCHING && flags != EFI_IFR_FLAGS_FIRST_NON_MATCHING) return EFI_UNSUPPORTED;
  UINT64 index;
  PoolPtr<CHAR16> ranges, text;
  const EFI_STATUS status = PopIndexAndTwoTexts(control, &index, &ranges, &text);
  if (EFI_ERROR(status)) return status;
  const UINTN textLength = WideStrLen(text.Get());
  if (index >= textLength) return EFI_UNSUPPORTED;
  const bool wantInside = flags == EFI_IFR_FLAGS_FIRST_MATCHING;
  UINTN position = static_cast<UINTN>(index);
  while (position < textLength && InRanges(text.Get()[position], ranges.Get()) != wantInside) ++position;
  *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, position);
  return EFI_SUCCESS;
}
