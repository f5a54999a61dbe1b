// Platform services around the POST screen and booting: the boot-logo table's life and
// firmware-volume RAW sections (the last declared for the setup core in
// core/startup/platform_services.h).
#pragma once

#include "uefi/base.h"

// Uninstalls the boot-logo table before a boot that must not see it; on success the table copy
// and the image it points to are freed and forgotten.
void RemoveBgrtTable();
