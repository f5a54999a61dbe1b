// The service tables every part of an image reaches the platform through. They are set once,
// when the image starts (by the firmware start-up code, or by a test that plays the loader).
#pragma once

#include "uefi/system_table.h"

extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE* gST;
extern EFI_BOOT_SERVICES* gBS;
extern EFI_RUNTIME_SERVICES* gRT;

// Points the globals at a system table and image. Safe to call again with the same values.
void RuntimeBind(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
