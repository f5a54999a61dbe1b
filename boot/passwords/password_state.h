// The setup and boot passwords, kept in the password record of the variable cache.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

constexpr UINTN kPasswordFieldSize = 40;  // 20 UTF-16 characters, encoded

struct SETUP_PASSWORD_RECORD {
  UINT8 UserPassword[kPasswordFieldSize];           // all zero: not installed
  UINT8 AdministratorPassword[kPasswordFieldSize];  // the same
  UINT8 DisplayMode;                                // 2: the quiet-boot logo in the display's own mode
};
static_assert(sizeof(SETUP_PASSWORD_RECORD) == 81);

namespace InstalledPassword {
constexpr UINT32 User = 0x01;
constexpr UINT32 Administrator = 0x02;
}  // namespace InstalledPassword

// A new copy of the record (the caller frees it) with its size; null when there is none.
void* GetPasswordVariable(UINTN* size);
// Which passwords are installed; 0 when the record is missing or not 81 bytes.
UINT32 GetInstalledPasswords();
// Whether a password question's stored value holds a password: its first character is not 0.
// FALSE also when the value cannot be read.
BOOLEAN PasswordQuestionHasValue(const SETUP_CONTROL* control);
