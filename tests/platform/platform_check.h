// How the in-memory platform refuses a misuse that real firmware would punish later, or at
// random: it names the fault, prints the caller's stack and ends the test process.
#pragma once

#include <string>

#include "uefi/base.h"

[[noreturn]] void PlatformFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "01234567-89AB-CDEF-0123-456789ABCDEF", for messages.
std::string PlatformGuidText(const EFI_GUID& guid);
// A UTF-16 string for messages; characters past ASCII become '?'.
std::string PlatformNarrowText(const CHAR16* text);
