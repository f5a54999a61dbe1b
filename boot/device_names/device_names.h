// Boot options on a partition of a drive are shown with the drive's connector and model when
// setup is entered: "Windows (SATA6G_3: Model)", "Linux (M.2: Model)", or " (Drive not present)"
// when the drive is gone. The connector comes from the drive's device path, its Disk Info and the
// chipset's PCI identity and straps of this board family.
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

// The connector of a drive: a SATA connector index (shown + 1 after "SATA6G_"), the M.2
// connector, or none.
constexpr UINT16 kDrivePortM2 = 0xFE;
constexpr UINT16 kDrivePortNone = 0xFF;
constexpr UINTN kDriveModelCharacters = 51;  // with the terminator

// Handler of HOOK_SETUP_ENTER: decorates the in-memory names of the options whose path is a
// short hard-drive path, each option once.
UINTN DecorateBootOptionNames();
// A new pool name for an option on (device path, name), or null when the name stays.
CHAR16* DecorateBootOptionName(const EFI_DEVICE_PATH_PROTOCOL* devicePath, const CHAR16* name);
// For a partition's handle, the handle of the whole disk above it; otherwise the handle itself.
EFI_HANDLE FindWholeDiskHandle(EFI_HANDLE handle);
// The disk's model name without trailing blanks, in text (kDriveModelCharacters); its length.
UINTN GetDriveModelName(EFI_HANDLE handle, CHAR16* text);
UINT16 GetDrivePortIndex(EFI_HANDLE disk);
// Whether a device path leads to a SATA or NVMe controller other than the chipset's own SATA
// controller.
bool ProbeStorageController(const EFI_DEVICE_PATH_PROTOCOL* devicePath);
