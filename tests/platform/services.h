// Internal to the platform: filling the service tables.
#pragma once

#include "uefi/boot_services.h"
#include "uefi/runtime_services.h"

void FillBootServices(EFI_BOOT_SERVICES* bootServices);
void FillRuntimeServices(EFI_RUNTIME_SERVICES* runtimeServices);
// LoadImage, StartImage, Exit and UnloadImage (images.cpp).
void FillImageServices(EFI_BOOT_SERVICES* bootServices);
// The CRC-32 of the standard (IEEE 802.3), as CalculateCrc32 returns it.
UINT32 Crc32(const void* data, UINTN size);
