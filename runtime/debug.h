// The debug print: an ASCII line formatted into a bounded buffer and reported as a debug
// status code, so that whatever listens for status codes on this platform can log it.
//
// Directives: %a (ASCII), %s (UTF-16), %c, %d %i %u %x %X (32-bit), %ld %lu %lx %lX (64-bit),
// %p, %g (GUID), %r (status in words: "Success", "Not Found", ...), %%; an optional "0" flag
// and a width or "*".
#pragma once

#include <stdarg.h>

#include "uefi/base.h"

namespace DebugLevel {
constexpr UINT32 Init = 0x00000001;
constexpr UINT32 Warn = 0x00000002;
constexpr UINT32 Info = 0x00000040;
constexpr UINT32 Verbose = 0x00400000;
constexpr UINT32 Error = 0x80000000;
}  // namespace DebugLevel

constexpr UINTN kDebugBufferSize = 2008;

void DebugPrint(UINT32 level, const char* format, ...);
void DebugPrintV(UINT32 level, const char* format, va_list args);

// The same formatter, into a caller's buffer; returns the characters written (without the NUL).
UINTN DebugFormatV(char* buffer, UINTN size, const char* format, va_list args);
UINTN DebugFormat(char* buffer, UINTN size, const char* format, ...);

// The debug print's words for a status, or null when it has none.
const char* DebugStatusText(EFI_STATUS status);
