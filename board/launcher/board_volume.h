// The board's firmware volume on the flash disk, as a real board's flash would hold it: found
// at the start of a whole disk and handed to the DXE dispatcher, which starts its drivers (the
// board driver, then the product). Used by the launcher and by test programs that stand in
// for it.
#pragma once

#include "uefi/base.h"

// Connects every controller, so that disks and their block I/O appear.
void ConnectAllControllers();

// Finds the volume, processes it and dispatches; *size gets its length (0 when none was found,
// which gives EFI_NOT_FOUND).
EFI_STATUS DispatchBoardVolume(UINT64* size);
