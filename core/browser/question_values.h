// Values of questions outside the plain variable cache: dates and times kept in the real-time
// clock, and the CHANGED notice for a value the browser changed on its own.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"

// A DATE or TIME question's value: from the clock, the wake-up time or its variable, by the
// question's storage flags. EFI_UNSUPPORTED for another storage or opcode.
EFI_STATUS QuestionGetDateTime(const SETUP_CONTROL& control, EFI_TIME* time);
// Stores a DATE or TIME value. In a variable, a field out of range keeps the stored one when
// that is valid, else takes its lowest value; the year is taken as given.
EFI_STATUS QuestionSetDateTime(const SETUP_CONTROL& control, const EFI_TIME& time);

// Tells the driver of a form set that a question now holds value (a CHANGED call of type
// NUM_SIZE_64), then finishes any form-set change it made.
EFI_STATUS ConfigAccessNotifyChanged(EFI_HII_HANDLE handle, UINT16 questionId, UINT64 value);
