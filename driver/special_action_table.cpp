// The special actions of the setup pages, by the value of their control. Their handlers belong
// to the graphical pages; the driver has none of them yet, so the table holds only its end.
#include "textui/controls/special_controls.h"

const SPECIAL_ACTION_ENTRY gSpecialActionTable[] = {
    {kSpecialActionEnd, nullptr},
};
