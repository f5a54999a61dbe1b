// Field accessors of question opcodes that the text-mode classes read: the prompt and title
// strings, the length limits of password and string questions, and the option list of one-of and
// checkbox questions. Like the other accessors (core/browser/questions.h) each reads its opcode from
// the registered IFR block that holds it; a null pointer, another opcode or a field beyond the
// opcode's length answers 0.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"

// Prompt of ONE_OF, CHECKBOX, NUMERIC, PASSWORD, ACTION, RESET_BUTTON, REF, DATE, TIME, STRING and
// ORDERED_LIST.
UINT16 IfrGetPromptId(const UINT8* opcode);
// FormTitle of a FORM, the prompt of a SUBTITLE, FormSetTitle of a FORM_SET.
UINT16 IfrGetTitleId(const UINT8* opcode);
// Minimum and maximum of a NUMERIC; MinSize and MaxSize of a PASSWORD or STRING question.
UINT64 IfrGetMinimum(const UINT8* opcode);
UINT64 IfrGetMaximum(const UINT8* opcode);

// The options of a ONE_OF, CHECKBOX or ORDERED_LIST question: their string ids in *optionsHandle's package list
// and their values. A checkbox has the setup core's own "Disabled" (0) and "Enabled" (1); a one-of
// has the ONE_OF_OPTIONs of its scope that no SUPPRESS_IF around them suppresses. The caller's
// previous arrays are freed and new ones allocated. *callback and *questionId tell whether the
// question has the callback flag, and its QuestionId then.
// EFI_UNSUPPORTED for another question, EFI_OUT_OF_RESOURCES when the arrays cannot be allocated.
EFI_STATUS IfrGetOptionList(const SETUP_CONTROL* control, EFI_HII_HANDLE* optionsHandle, UINT16** stringIds,
                            UINT64** values, UINT16* count, BOOLEAN* callback, UINT16* questionId);
