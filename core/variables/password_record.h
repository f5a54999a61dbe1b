// The password record (the setup variable that holds the setup passwords) is 81 bytes long once
// setup has run. A boot that finds it shorter first builds the setup data, so that the record is
// written with the defaults of its fields.
#pragma once

#include "uefi/base.h"

constexpr UINTN kPasswordRecordSize = 81;

// Builds the application data, runs the FORM_OPEN and RETRIEVE callbacks around loading the
// cache with defaults, and writes a full-length password record when the stored one is short.
// The stored copy of the cache is freed afterwards; the caller tears the build down.
EFI_STATUS PasswordRecordInitialize();
