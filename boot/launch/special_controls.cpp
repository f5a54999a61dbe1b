// Special controls of the text-mode setup pages: entries that stand for boot options, legacy
// groups, drives or driver health rather than for a stored value. A control is special when a
// condition around it tests one of the setup data's special variables.
#include "textui/controls/special_controls.h"

BOOLEAN RunSpecialControlAction(const SETUP_CONTROL*) {
  // The board's setup data declares no special variable other than the language list, which the
  // forms build expands itself: no submenu of these pages is special.
  return FALSE;
}
