// The boot popup that setup opens with when the boot flow asked for it (POST status "boot popup
// requested"). The boot layer defines it; without the graphical front end it is the text-mode
// boot-device menu.
#pragma once

#include "uefi/base.h"

// Builds the boot-now list, lets the user choose (the boot-device popup hook) and boots the choice
// (the BBS popup hook). Leaves the setup request set, as the popup is part of entering setup.
EFI_STATUS TuiShowBootPopup();
