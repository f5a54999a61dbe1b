// The legacy (BBS) groups as setup edits them: the group whose device order the BBS priority
// page shows.
#pragma once

#include "boot/options/boot_options.h"

// The legacy option whose device order the BBS priority page shows; null when none.
extern BOOT_OPTION* gCurrentLegacyGroup;
