// The emulator's stock boot manager publishes a boot-logo ACPI table (BGRT) for its own logo
// before it starts the board's launcher. ACPI allows one such table, and the product publishes
// the board's, so the board takes the stock one away first.
#pragma once

#include "uefi/base.h"

// EFI_NOT_FOUND when the installed tables cannot be listed.
EFI_STATUS RemoveStockBootLogoTables();
