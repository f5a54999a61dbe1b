// The entry of an image, called by the start-up code after the C++ constructors have run.
// Each image (the product driver, the board driver, the launcher) defines it once.
#pragma once

#include "uefi/system_table.h"

EFI_STATUS ImageEntry(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
