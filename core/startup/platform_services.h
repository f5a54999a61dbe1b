// What the setup core's start-up and POST screen call in the platform services layer above it;
// that layer defines these.
#pragma once

#include "uefi/base.h"

// Rebuilds the table of Key#### hot keys that the POST key watcher compares keys with.
void LoadKeyOptions();
// Marks the boot-logo table as no longer displayed, because the screen changed.
void InvalidateBgrtStatus();
// A new copy of the password record (the caller frees it) with its size; null when there is none.
void* GetPasswordVariable(UINTN* size);
// The RAW section of a firmware file from the first of the volumes that has it: on each handle
// in turn (Firmware Volume 2), instance 0; EFI_BUFFER_TOO_SMALL stops the search and is
// returned, EFI_NOT_FOUND when no volume has it. The handle buffer is freed.
EFI_STATUS ReadFvRawSection(const EFI_GUID* file, void** buffer, UINTN* size, UINTN handleCount, EFI_HANDLE* handles);
// The same over every Firmware Volume 2 handle.
EFI_STATUS ReadFvRawSectionFromAnyVolume(const EFI_GUID* file, void** buffer, UINTN* size);
// The quiet-boot logo screen, the default of its hook.
UINTN DrawPostScreen();
