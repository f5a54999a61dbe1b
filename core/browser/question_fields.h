// Fields of question opcodes: the width and place of a question's value. Each reads only inside
// the opcode's own length; a null pointer, another opcode or a field the opcode is too short for
// answers 0.
#pragma once

#include "core/browser/questions.h"
#include "core/forms/records.h"
#include "uefi/base.h"

// An opcode's length (the low 7 bits of its second byte).
UINT8 IfrOpcodeLength(const UINT8* opcode);

// The type and byte width of the first ONE_OF_OPTION in the question's scope (0 and 0 when none).
// The walk ends at the scope's END and at an opcode whose length cannot hold its header.
void IfrGetOptionValueType(const SETUP_CONTROL& control, UINT8* type, UINT8* width);

// The opcode a control record points to, or null.
inline const UINT8* ControlOpcode(const SETUP_CONTROL& control) { return control.Opcode; }

// Bytes of a question's whole value: an ordered list holds MaxContainers values of its options'
// width; any other question its storage width.
UINT16 QuestionValueWidth(const SETUP_CONTROL& control);

// Help of TEXT and of questions. (Prompts, titles and length limits: core/forms/question_fields.h.)
UINT16 IfrGetHelpId(const UINT8* opcode);
// A NUMERIC's minimum, maximum or step, in the width of its size flags; 0 when the opcode is too
// short for it.
enum IFR_NUMERIC_FIELD : UINTN { kNumericMinimum = 0, kNumericMaximum = 1, kNumericStep = 2 };
UINT64 IfrNumericField(const UINT8* opcode, UINTN field);
// The step of a NUMERIC.
UINT64 IfrGetStep(const UINT8* opcode);

// Whether the control's variable holds passwords: the password record or the drive security one.
bool ControlIsPasswordStore(const SETUP_CONTROL& control);
