// Saving what setup edited in the boot options, and deleting options while setup runs.
//
// The cached BootOrder and DriverOrder hold the user's order, with the table's "Disabled"
// value standing for each option that was switched off. Saving turns them back into the
// options' active flags and the stored orders. A deleted option leaves the table and the
// cached order at once; its variable is deleted when the settings are saved, so that it does
// not come back at the next boot, and kept when they are discarded.
#pragma once

#include "uefi/base.h"

// The save steps of the cached BootOrder and of the cached DriverOrder: the active flag of
// every option that is not hidden follows the first (option count) entries of the cached
// order, each Boot#### (Driver####) is rewritten with its flags, the variables of deleted
// options are deleted, and the order is written with each "Disabled" value replaced by an
// inactive option. A failed write does not stop the others: the first failure is returned
// once everything else was written. Nothing is written without a cached order.
EFI_STATUS SaveBootOrder();
EFI_STATUS SaveDriverOrder();

// Takes an option out of the table and the cached order and confirms it in a message box.
// EFI_ACCESS_DENIED for a legacy group, EFI_NOT_FOUND for a number without an option or
// without a cached order; the error of locating the POST display protocol. Nothing changes
// on an error.
EFI_STATUS DeleteBootOption(UINT16 optionNumber);
EFI_STATUS DeleteDriverOption(UINT16 optionNumber);

// Forgets the deletions not saved yet; the tables are being read again from the variables.
void ForgetDeletedOptions();
