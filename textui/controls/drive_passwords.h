// What the password control needs from the drive security code above it (boot/), which defines
// it: the password of a drive whose security is on is checked and set on the drive itself.
#pragma once

#include "core/forms/records.h"

// EFI_SUCCESS when the question is the password of a selected drive whose security is on (the
// user must then give the drive's current password); a failure otherwise. With unlock TRUE the
// drive is unlocked with the text.
EFI_STATUS HddSecurityVerifyPassword(const UINT8* questionOpcode, const CHAR16* text, BOOLEAN unlock);
// Sets the password on the drive when the control stands for one (EFI_SUCCESS: nothing is to be
// stored in the variable cache); EFI_UNSUPPORTED for any other question, whose caller stores the
// password itself.
EFI_STATUS HddSecuritySetPassword(const SETUP_CONTROL* control, const CHAR16* text);
// Reads the selected drive's security state into the variable cache again.
void HddSecurityRefreshState();
