// Platform services around the POST screen and booting: the boot-logo table's life, the
// graphics mode from the display's EDID, and firmware-volume RAW sections (the last declared for
// the setup core in core/startup/platform_services.h).
#pragma once

#include "uefi/base.h"

// Uninstalls the boot-logo table before a boot that must not see it; on success the table copy
// and the image it points to are freed and forgotten.
void RemoveBgrtTable();

// With the display's EDID and a password record asking for it (display mode 2), sets the mode
// of the display's preferred size, else one of the same aspect, else 1024 x 768, and clears the
// screen.
UINTN SetGraphicsModeFromEdid();
