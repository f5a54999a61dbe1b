// Fields of question opcodes: the width and place of a question's value. Each reads only inside
// the opcode's own length; a null pointer, another opcode or a field the opcode is too short for
// answers 0.
#pragma once

#include "core/forms/setup_records.h"
#include "uefi/base.h"

// The page against which name/value stores are resolved.
extern UINTN gCurrentPageIndex;

// An opcode's length (the low 7 bits of its second byte).
UINT8 IfrOpcodeLength(const UINT8* opcode);

// Bytes of the question's value: ONE_OF and NUMERIC by their size flags, CHECKBOX 1, PASSWORD and
// STRING twice their MaxSize, DATE 4, TIME 3; others 0.
UINT16 IfrGetStorageWidth(const UINT8* opcode);

// VarStoreInfo of a question: its offset in a buffer store; 0 when the question's store is a
// name/value store of the current page's form set, whose values each have a variable of their own.
UINT16 IfrGetVarOffset(const UINT8* opcode);

// The type and byte width of the first ONE_OF_OPTION in the question's scope (0 and 0 when none).
// The walk ends at the scope's END and at an opcode whose length cannot hold its header.
void IfrGetOptionValueType(const SETUP_CONTROL& control, UINT8* type, UINT8* width);

// The opcode a control record points to, or null.
inline const UINT8* ControlOpcode(const SETUP_CONTROL& control) {
  return reinterpret_cast<const UINT8*>(static_cast<UINTN>(control.Opcode));
}

// Bytes of a question's whole value: an ordered list holds MaxContainers values of its options'
// width; any other question its storage width.
UINT16 QuestionValueWidth(const SETUP_CONTROL& control);

// String ids of a question's texts: the help of TEXT and of questions, the prompt of questions,
// the title of FORM, SUBTITLE and FORM_SET.
UINT16 IfrGetHelpId(const UINT8* opcode);
UINT16 IfrGetPromptId(const UINT8* opcode);
UINT16 IfrGetTitleId(const UINT8* opcode);
// NUMERIC bounds and step in the width of its size flags; PASSWORD and STRING MinSize and MaxSize
// (no step).
UINT64 IfrGetMinimum(const UINT8* opcode);
UINT64 IfrGetMaximum(const UINT8* opcode);
UINT64 IfrGetStep(const UINT8* opcode);

// Bytes of a control's value by its type: TEXT 2, DATE 4, TIME 3, the storage width of one-of,
// checkbox, numeric, password and string questions, an ordered list's MaxContainers; others 0.
UINT16 ControlGetValueWidth(const SETUP_CONTROL& control);

// Whether the control's variable holds passwords: the password record or the drive security one.
bool ControlIsPasswordStore(const SETUP_CONTROL& control);
