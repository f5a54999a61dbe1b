// The repair of a boot device through its driver's Driver Health protocol, before its image is
// loaded once more.
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

// EFI_SUCCESS when a repair made the device of the path healthy; EFI_UNSUPPORTED otherwise
// (also when no driver of the device reports its health).
EFI_STATUS CheckDriverHealthController(const EFI_DEVICE_PATH_PROTOCOL* devicePath);
