// The driver's own wide-character formatter, for everything it shows or stores. (The debug
// print of runtime/debug.h is a separate ASCII formatter with other status words.)
//
// After "%" come an optional "0" (pad numbers with zeros instead of spaces), an optional width
// (decimal digits, or "*" to take it from the arguments as a UINTN), an optional "l", and one of:
//   %%        "%"
//   %s        UTF-16 string (const CHAR16*)
//   %S, %a    ASCII string (const char*)
//   %c        one character (CHAR16, passed as int)
//   %g, %G    GUID (const EFI_GUID*) as 8-4-4-4-12 hexadecimal digits, upper case for %G
//   %r        StatusName of an EFI_STATUS, or "Status Code(<hex>)" for a status without one
//   %d, %i    INT32 in decimal; %ld, %li: INT64
//   %x, %X    UINT32 in hexadecimal, lower or upper case; %lx, %lX: UINT64
//   %p        pointer as upper-case hexadecimal
// Any other character after "%" is written as it stands and takes no argument. Widths pad
// numbers only. A null string or GUID prints nothing.
#pragma once

#include <stdarg.h>

#include "uefi/base.h"

// Formats into out, which holds size characters (0: unbounded). Output stops one character
// before size; the terminator is always written. Returns the characters written without it.
UINTN WideFormatV(CHAR16* out, UINTN size, const CHAR16* format, va_list args);
UINTN WideFormat(CHAR16* out, UINTN size, const CHAR16* format, ...);

// The same into a buffer of byteSize bytes, for callers that pass sizeof(buffer). The output
// and its terminator always stay inside the buffer; a buffer with no room for a terminator is
// left untouched. Returns the characters written without the terminator.
UINTN WideSPrintV(CHAR16* buffer, UINTN byteSize, const CHAR16* format, va_list args);
UINTN WideSPrint(CHAR16* buffer, UINTN byteSize, const CHAR16* format, ...);

// The symbolic name of a status ("EFI_NOT_FOUND"), or null when it has none.
const char* StatusName(EFI_STATUS status);
