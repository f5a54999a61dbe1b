/*
 * Ends the test process with a message on stderr, and turns GUIDs and UTF-16 strings into text for
 * such messages.
 */
#include "tests/platform/platform_check.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define VEMO_HAVE_SANITIZER_STACK 1
#endif

void PlatformFail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("vemo platform: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
#ifdef VEMO_HAVE_SANITIZER_STACK
  __sanitizer_print_stack_trace();
#endif
  // abort() need not flush stdio buffers, so the message is pushed out first.
  fflush(stderr);
  abort();
}

std::string PlatformGuidText(const EFI_GUID& guid) {
  // The text takes 36 characters and a NUL, 37 in all.
  char text[40];
  snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3,
           guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
           guid.Data4[7]);
  return text;
}

std::string PlatformNarrowText(const CHAR16* text) {
  std::string out;
  if (!text) return "(null)";
  // A surrogate pair becomes two question marks.
  for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}
