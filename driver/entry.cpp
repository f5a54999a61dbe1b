// The product image's entry: the graphical front end joins the setup core, then the setup core's
// driver entry runs.
#include "core/startup/driver_entry.h"
#include "gui/toolkit/front_end.h"
#include "runtime/image_entry.h"

EFI_STATUS ImageEntry(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  gSetupFrontEnd = &gGraphicalFrontEnd;
  return SetupDriverEntry(imageHandle, systemTable);
}
