// What saving the cache needs from the boot options layer, which defines it: the cached
// BootOrder and DriverOrder turned back into the options' active flags and the stored orders.
// Each writes the rest after a failure and returns the first one.
#pragma once

#include "uefi/base.h"

EFI_STATUS SaveBootOrder();
EFI_STATUS SaveDriverOrder();

// Whether a boot (driver) option of that number exists and is hidden.
bool BootOptionNumberIsHidden(UINT16 optionNumber);
bool DriverOptionNumberIsHidden(UINT16 optionNumber);
