// What the variable cache needs from the boot options layer, which defines it: the cached
// BootOrder, DriverOrder and LegacyDevOrder turned back into the options' active flags and the
// stored orders, and what the cached orders show of each option. Each save writes the rest
// after a failure and returns the first one.
#pragma once

#include "core/variables/var_cache.h"
#include "uefi/base.h"

EFI_STATUS SaveBootOrder();
EFI_STATUS SaveDriverOrder();
// Writes LegacyDevOrder and DisabledDevs from the cached LegacyDevOrder; the entry takes the
// order of the groups as saved.
EFI_STATUS SaveLegacyDevOrder(VAR_CACHE_ENTRY* cacheEntry);
// Builds, over *buffer, the LegacyDevOrder that the default image gives the legacy options of
// BootOrder. A malformed default leaves *buffer as it was.
EFI_STATUS LoadDefaultLegacyDevOrder(VAR_CACHE_ENTRY* buffer, const VAR_CACHE_ENTRY& defaults);

// The option number of the legacy group whose device order is being edited, when that group
// is still one of the table; else the group is forgotten and false comes back.
bool LegacyGroupRemember(UINT16* optionNumber);
// Makes the option of that number the group being edited again and selects it in the cache;
// nothing when no such option is left.
void LegacyGroupRestore(UINT16 optionNumber);

// Whether a boot (driver) option of that number exists and is hidden.
bool BootOptionNumberIsHidden(UINT16 optionNumber);
bool DriverOptionNumberIsHidden(UINT16 optionNumber);
// Whether a boot (driver) option of that number exists and is neither active nor hidden: the
// cached order shows it as "Disabled".
bool BootOptionNumberIsOff(UINT16 optionNumber);
bool DriverOptionNumberIsOff(UINT16 optionNumber);
