#include "core/support/wide_string.h"

#include <cstring>
#include <type_traits>

#include "core/support/pool.h"
#include "core/support/secret.h"

namespace {

constexpr CHAR16 kEscapeStart[] = {0x1B, u'[', 0};
constexpr CHAR16 kEscapeEnd = u'm';

template <typename Char>
UINTN Length(const Char* s) {
  UINTN n = 0;
  if (s) {
    while (s[n]) ++n;
  }
  return n;
}

template <typename To, typename From>
To* ConvertDup(const From* s) {
  if (!s) return nullptr;
  const UINTN length = Length(s);
  auto* copy = static_cast<To*>(PoolAlloc((length + 1) * sizeof(To)));
  if (!copy) return nullptr;
  for (UINTN i = 0; i <= length; ++i) copy[i] = static_cast<To>(static_cast<std::make_unsigned_t<From>>(s[i]));
  return copy;
}

}  // namespace

UINTN WideStrLen(const CHAR16* s) { return Length(s); }
UINTN WideStrSize(const CHAR16* s) { return s ? (Length(s) + 1) * sizeof(CHAR16) : 0; }
UINTN AsciiStrLen(const char* s) { return Length(s); }

INTN WideStrCmp(const CHAR16* a, const CHAR16* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<INTN>(*a) - static_cast<INTN>(*b);
}

INTN WideStrnCmp(const CHAR16* a, const CHAR16* b, UINTN n) {
  for (; n; --n, ++a, ++b) {
    if (*a != *b) return static_cast<INTN>(*a) - static_cast<INTN>(*b);
    if (!*a) break;
  }
  return 0;
}

INTN AsciiStrCmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<INTN>(static_cast<UINT8>(*a)) - static_cast<INTN>(static_cast<UINT8>(*b));
}

EFI_STATUS WideStrCopyS(CHAR16* destination, UINTN capacity, const CHAR16* source) {
  if (capacity == 0) return EFI_BUFFER_TOO_SMALL;
  UINTN n = 0;
  for (; source[n] && n + 1 < capacity; ++n) destination[n] = source[n];
  destination[n] = 0;
  return source[n] ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

CHAR16* WideStrAppend(CHAR16* destination, const CHAR16* source) {
  CHAR16* end = destination + Length(destination);
  while ((*end++ = *source++)) {
  }
  return destination;
}

const CHAR16* WideStrFind(const CHAR16* s, const CHAR16* pattern) {
  const UINTN patternLength = Length(pattern);
  for (; *s || patternLength == 0; ++s) {
    if (WideStrnCmp(s, pattern, patternLength) == 0) return s;
  }
  return nullptr;
}

CHAR16* WideStrDup(const CHAR16* s) { return ConvertDup<CHAR16>(s); }
char* AsciiStrDup(const char* s) { return ConvertDup<char>(s); }
CHAR16* AsciiStrToWideDup(const char* s) { return ConvertDup<CHAR16>(s); }
char* WideStrToAsciiDup(const CHAR16* s) { return ConvertDup<char>(s); }

void WideStrFreeZeroed(CHAR16** s) {
  if (!s || !*s) return;
  MemWipe(*s, WideStrLen(*s) * sizeof(CHAR16));
  FreePoolAndClear(s);
}

void AnsiCopyLastEscape(const CHAR16* text, CHAR16 (&escape)[kAnsiEscapeChars]) {
  for (const CHAR16* start = text; (start = WideStrFind(start, kEscapeStart)) != nullptr; ++start) {
    const CHAR16* end = start;
    while (*end && *end != kEscapeEnd) ++end;
    if (!*end) return;  // an escape cut off by the end of the text is no colour
    std::memset(escape, 0, sizeof(escape));
    const UINTN length = static_cast<UINTN>(end - start) + 1;
    if (length < kAnsiEscapeChars) std::memcpy(escape, start, length * sizeof(CHAR16));
    start = end;
  }
}
