// The product image's entry: the setup core's driver entry.
#include "core/startup/driver_entry.h"
#include "runtime/image_entry.h"

EFI_STATUS ImageEntry(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  return SetupDriverEntry(imageHandle, systemTable);
}
