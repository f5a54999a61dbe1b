// Whether a control is shown, greyed out or holds the user on a page: decided when asked, from
// the IFR condition chain recorded with the control and from the user's access level.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

CONTROL_CONDITION ControlGetCondition(const SETUP_CONTROL* control);

// The condition of a chain that is not the control's own (one around a one-of option), read
// from conditionStart up to opcode for the control's form set, page and question.
CONTROL_CONDITION ControlGetConditionAt(const SETUP_CONTROL* control, const UINT8* conditionStart, const UINT8* opcode);

// Shows the error of the page's first INCONSISTENT_IF check that holds; TRUE when one was shown.
BOOLEAN PageCheckInconsistent(const SETUP_PAGE* page);
// The same for the NO_SUBMIT_IF checks of every page, in page order.
BOOLEAN FormsCheckNoSubmit();
