// Config Access callbacks of the form sets' drivers, seen from the questions that carry the
// CALLBACK flag.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// Action arguments of QuestionInvokeCallback.
constexpr UINTN kCallbackChanged = 1;  // CHANGING, then CHANGED

// Keeps the question's current value as the old value of the next callback (none: forgets it).
void QuestionSaveOldValue(const SETUP_CONTROL* control);
// Calls the question's driver back with its value for the action argument and stores the value
// it leaves.
EFI_STATUS QuestionInvokeCallback(const SETUP_CONTROL* control, UINT16 questionId, UINTN action);
