// What the board tells the product about itself: its firmware version through the platform's
// version service, and its factory choice of the quiet-boot logo screen.
#pragma once

#include "uefi/base.h"

// Answers item 18 of the version service as "M.mm.bbbb yyyy" from the build settings.
EFI_STATUS InstallFirmwareVersion();
// A board without a password record yet starts with no passwords and the quiet-boot logo in the
// display's own mode.
EFI_STATUS SetDisplayModeDefault();
