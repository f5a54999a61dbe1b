// Field accessors of question opcodes: the width and place of a question's value and the value
// a suppress condition tests. Each takes an opcode pointer into a registered IFR block; a null
// pointer, another opcode or a field beyond the opcode's length answers 0.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// The page against which name/value stores are resolved.
extern UINTN gCurrentPageIndex;

// Bytes of the question's value: ONE_OF and NUMERIC by their size flags, CHECKBOX 1, PASSWORD and
// STRING twice their MaxSize, DATE 4, TIME 3; others 0.
UINT16 IfrGetStorageWidth(const UINT8* opcode);

// VarStoreInfo of a question: its offset in a buffer store; 0 when the question's store is a
// name/value store of the current page's form set, whose values each have a variable of their own.
UINT16 IfrGetVarOffset(const UINT8* opcode);

// The value that the innermost SUPPRESS_IF from start to opcode compares a question with (its
// first EQ_ID_VAL); 0xFFFF when start is not a SUPPRESS_IF or its scope closes on the way.
UINT16 IfrGetSuppressIfValue(const UINT8* start, const UINT8* opcode);

// Reads the question's value again from its store into the variable cache.
EFI_STATUS QuestionReloadValue(const SETUP_CONTROL* control);

// CTRL_CHECKBOX_ALT for a CHECKBOX whose scope holds the alternative checkbox's GUID opcode,
// else CTRL_CHECKBOX.
SETUP_CONTROL_TYPE IfrCheckboxControlType(const UINT8* opcode);

// Bytes of a control's value by its type: TEXT 2, DATE 4, TIME 3, the storage width of one-of,
// checkbox, numeric, password and string questions, an ordered list's MaxContainers; others 0.
UINT16 ControlGetValueWidth(const SETUP_CONTROL* control);
