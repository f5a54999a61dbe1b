// Special controls: questions whose condition tests a question of one of the setup data's special
// varstores (the boot order, the legacy groups, the drive security state ...). The presentations
// treat them apart, and list questions among them have their options written afresh from the
// live tables; for that a control can take a private copy of its IFR with room for more options.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// What ControlGetSpecialValue answers for a control that is not special.
constexpr UINT16 kNotSpecialValue = 0xFFFE;
// Bytes each option may take in a copy made by ControlCloneIfrForOptions, and the room after them.
constexpr UINTN kClonedOptionRoom = 28;
constexpr UINTN kClonedTailRoom = 40;

// The variable index of the question that the control's condition tests, when that condition is
// SUPPRESS_IF or GRAY_OUT_IF, an optional NOT, then EQ_ID_VAL or EQ_ID_VAL_LIST: the question is
// looked for on the control's own page first, then on the other pages of its form set. 0 when the
// condition has another shape or no control has the question.
UINT32 ControlGetConditionVarIndex(const SETUP_CONTROL* control);

// The EQ_ID_VAL or EQ_ID_VAL_LIST opcode of the first condition around the control that tests a
// question of a special varstore, with that question's variable index and the special record;
// null when no condition before the control's opcode does.
const UINT8* ControlFindSpecialVariable(const SETUP_CONTROL* control, UINT32* variableIndex,
                                        const SETUP_VARIABLE** special);

// The value the special condition compares with (the first of a list); kNotSpecialValue when
// the control is not special.
UINT16 ControlGetSpecialValue(const SETUP_CONTROL* control, const SETUP_VARIABLE** special);

// Gives the control a private copy of its IFR, from its condition start to its own opcode (the
// opcode alone, not its scope), zero-filled after it with room for extraOptions options and an
// END. The control's condition start and opcode move into the copy; an earlier copy of the
// control is freed. The copy's opcode, or null when it cannot be made (the control is unchanged).
UINT8* ControlCloneIfrForOptions(UINTN extraOptions, SETUP_CONTROL* control);
// The room of the copy that holds the control's opcode: the bytes from the opcode to its end.
UINTN ControlClonedRoom(const SETUP_CONTROL& control);

// Frees every copy; for the end of the application data.
void ControlClonesFree();
