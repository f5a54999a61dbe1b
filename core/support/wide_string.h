// UTF-16 (UCS-2) and ASCII string routines. Copies come from the boot-services pool and are
// null when the pool has no room; a null source gives a null copy.
#pragma once

#include "uefi/base.h"

// Characters before the terminator; 0 for null.
UINTN WideStrLen(const CHAR16* s);
// Bytes including the terminator; 0 for null.
UINTN WideStrSize(const CHAR16* s);
UINTN AsciiStrLen(const char* s);

// 0 when equal, else the first differing character of a minus that of b.
INTN WideStrCmp(const CHAR16* a, const CHAR16* b);
// The same over at most n characters.
INTN WideStrnCmp(const CHAR16* a, const CHAR16* b, UINTN n);
INTN AsciiStrCmp(const char* a, const char* b);

// Copies what fits into destination (capacity characters, terminator included) and always
// terminates it when capacity is not 0; EFI_BUFFER_TOO_SMALL when the source was cut.
EFI_STATUS WideStrCopyS(CHAR16* destination, UINTN capacity, const CHAR16* source);
// Appends source to destination in place; the caller guarantees the room. Returns destination.
CHAR16* WideStrAppend(CHAR16* destination, const CHAR16* source);

// The first occurrence of pattern in s; s itself for an empty pattern; null when absent.
const CHAR16* WideStrFind(const CHAR16* s, const CHAR16* pattern);
inline CHAR16* WideStrFind(CHAR16* s, const CHAR16* pattern) {
  return const_cast<CHAR16*>(WideStrFind(static_cast<const CHAR16*>(s), pattern));
}

CHAR16* WideStrDup(const CHAR16* s);
char* AsciiStrDup(const char* s);
// Each byte widened to 16 bits.
CHAR16* AsciiStrToWideDup(const char* s);
// The low byte of each character.
char* WideStrToAsciiDup(const CHAR16* s);

// Wipes the characters of a pool string (a password), frees it and clears the pointer.
void WideStrFreeZeroed(CHAR16** s);

// A colour escape (ESC "[" ... "m") carried from one wrapped line into the next.
constexpr UINTN kAnsiEscapeBytes = 24;
constexpr UINTN kAnsiEscapeChars = kAnsiEscapeBytes / sizeof(CHAR16);
// Copies the last colour escape of text, terminated, into escape; the buffer is zeroed for
// each escape found, so an escape too long to fit with its terminator carries no colour.
void AnsiCopyLastEscape(const CHAR16* text, CHAR16 (&escape)[kAnsiEscapeChars]);
