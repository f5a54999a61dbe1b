#include "core/post/boot_logo.h"
#include "core/startup/platform_services.h"

// Clears the displayed bit of the boot-logo table's status and keeps the table's bytes summing to
// zero. The table is published (and republished) through the ACPI Table protocol by the logo
// handlers.
void InvalidateBgrtStatus() {
  if (!gBgrtTable) return;
  const UINT8 status = gBgrtTable[kBgrtStatusOffset];
  gBgrtTable[kBgrtStatusOffset] = 0;
  gBgrtTable[kBgrtChecksumOffset] = static_cast<UINT8>(gBgrtTable[kBgrtChecksumOffset] + status);
}
