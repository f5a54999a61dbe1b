// The choices of one-of and checkbox questions, as the presentations list them.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"

// Fills the option arrays of a CHECKBOX (the setup core's own "Disabled" 0 and "Enabled" 1) or a
// ONE_OF (its ONE_OF_OPTIONs, without those a SUPPRESS_IF in its scope suppresses). The caller's
// previous arrays are freed; the new ones are the caller's. *callback and *questionId tell whether
// the question has the callback flag. EFI_UNSUPPORTED for another opcode.
EFI_STATUS IfrGetOptionList(const SETUP_CONTROL* control, EFI_HII_HANDLE* optionsHandle, UINT16** stringIds,
                            UINT64** values, UINTN* count, bool* callback, UINT16* questionId);
