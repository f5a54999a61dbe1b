// The platform's policy service: an image it wants shown at a place of its choosing during POST.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID PLATFORM_POLICY_PROTOCOL_GUID = {
    0x8FE545E5, 0xDCA9, 0x4D52, {0xBD, 0xCF, 0x8F, 0x13, 0xE7, 0x17, 0x01, 0x5F}};

struct PLATFORM_POLICY_PROTOCOL {
  // The image (owned by the platform) and where its top left corner goes.
  EFI_STATUS(EFIAPI* GetImage)(UINTN* x, UINTN* y, void** image, UINTN* imageSize);
  // Told once the image is on the screen (or could not be drawn).
  EFI_STATUS(EFIAPI* ImageShown)();
};
