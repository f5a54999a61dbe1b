// What the boot-flow loop needs from the boot layer: the option table, the launch of one
// option, the boot-flow table's verdicts and the password state. The boot layer defines these;
// the core only names them here.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/legacy_bios.h"

// Reads every Boot#### and Driver#### option into the tables and repairs the order lists.
EFI_STATUS LoadBootOptions();
// Whether the table has an option of this number and it is active.
bool BootOptionIsBootable(UINT16 optionNumber);
// Boots the option of this number with BootCurrent set for the length of the launch.
// remainingOrder is the rest of BootOrder from this option on (null for BootNext).
// EFI_NOT_FOUND when no option has the number; else what the launch answered.
EFI_STATUS BootByOptionNumber(UINT16 optionNumber, UINT16* remainingOrder, UINTN remainingCount);
// Whether the legacy group is still an option of the boot table (the table may have been loaded
// again since the group was chosen).
struct BOOT_OPTION;
bool BootTableHoldsLegacyGroup(const BOOT_OPTION* group);

// Runs the boot-flow table's row of this boot's request. EFI_UNSUPPORTED: stay in setup and
// never boot; EFI_NOT_STARTED: skip the wait; anything else: carry on.
EFI_STATUS ProcessBootFlow();
// After every boot option failed: EFI_NOT_STARTED when the request wants another pass.
EFI_STATUS ProcessBootFlowFailure();

// Which passwords are installed: bit 0 the user's, bit 1 the administrator's.
UINT32 GetInstalledPasswords();

// Locates the Legacy BIOS once and keeps it in gLegacyBios; an error on firmware without one.
EFI_STATUS LocateLegacyBios();
extern EFI_LEGACY_BIOS_PROTOCOL* gLegacyBios;
