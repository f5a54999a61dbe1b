// Internal to the platform: filling the service tables.
#pragma once

#include "uefi/boot_services.h"
#include "uefi/runtime_services.h"

void PlatformFillBootServices(EFI_BOOT_SERVICES* bootServices);
void PlatformFillRuntimeServices(EFI_RUNTIME_SERVICES* runtimeServices);
// LoadImage, StartImage, Exit and UnloadImage (images.cpp).
void PlatformFillImageServices(EFI_BOOT_SERVICES* bootServices);
// The CRC-32 of the standard (IEEE 802.3), as CalculateCrc32 returns it.
UINT32 PlatformCrc32(const void* data, UINTN size);
