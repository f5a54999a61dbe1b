// Hexadecimal text of configuration strings (UEFI 2.10, section 35.2.1): numbers are written
// most significant digit first and stored little-endian; strings are four digits a character.
// Decoding reads the leading run of digits ("0"-"9", "A"-"F", "a"-"f"); digits written are
// upper case unless the name says otherwise.
#pragma once

#include "uefi/base.h"

// The value of one hexadecimal digit of either case, or -1.
INT32 HexDigitValue(CHAR16 c);

// Decodes the leading digits of text as one number into buffer, little-endian ("1234" gives
// 0x34, 0x12). *size: the buffer's bytes in, the bytes needed ((digits + 1) / 2) out; too
// small gives EFI_BUFFER_TOO_SMALL. No digits: *size = 0 and EFI_SUCCESS. digitCount may be null.
EFI_STATUS HexTextToBytes(UINT8* buffer, UINTN* size, const CHAR16* text, UINTN* digitCount);

// Decodes the leading digits of text as UTF-16 units, four digits each ("00410042" gives
// u"AB"); a short last group is the number its digits make. *size in bytes, as above: two
// bytes for each unit begun. The units are not terminated.
EFI_STATUS HexTextToWideString(CHAR16* buffer, UINTN* size, const CHAR16* text, UINTN* digitCount);

// Prints count bytes as a little-endian number, most significant digit first, so that the
// text ends at text[end], where its terminator goes; *length = end + 1. Only bytes whose two
// digits fit at or after text[0] are printed.
void BytesToHexTextReversed(CHAR16* text, UINTN* length, const UINT8* bytes, UINTN count, UINTN end);

// A configuration value as new pool text: up to 8 bytes are a little-endian number (2 digits
// a byte); a longer value is a UTF-16 string of at most count / 2 characters, ended by its
// first NUL (4 digits a character). *size: the text's bytes with its terminator.
EFI_STATUS ConfigValueToHexText(CHAR16** text, UINTN* size, const UINT8* value, UINTN count);

// A UTF-16 string as terminated lower-case text, four digits a character. *size: the buffer's
// bytes in, the bytes needed out (characters x 8 + 2); too small gives EFI_BUFFER_TOO_SMALL.
EFI_STATUS WideStringToHexText(CHAR16* text, UINTN* size, const CHAR16* s);

// The bytes in memory order, two lower-case digits each, then a terminator: text holds
// 2 x count + 1 characters.
void BytesToHexTextLower(CHAR16* text, const UINT8* bytes, UINTN count);
