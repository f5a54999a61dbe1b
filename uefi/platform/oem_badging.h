// OEM Badging protocol (Intel Platform Innovation Framework for UEFI, Console Splitter and
// badging support): images that a platform driver adds to the boot logo screen.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_OEM_BADGING_PROTOCOL_GUID = {
    0x170E13C0, 0xBF1B, 0x4218, {0x87, 0x1D, 0x2A, 0xBD, 0xC6, 0xF8, 0x87, 0xBC}};

enum EFI_BADGING_FORMAT : UINT32 {
  EfiBadgingFormatBMP = 0,
  EfiBadgingFormatJPEG = 1,
  EfiBadgingFormatTIFF = 2,
  EfiBadgingFormatGIF = 3,
  EfiBadgingFormatUnknown = 4,
};

// Where an image goes; the values are the logo placement modes of this driver.
enum EFI_BADGING_DISPLAY_ATTRIBUTE : UINT32 {
  EfiBadgingDisplayAttributeLeftTop = 0,
  EfiBadgingDisplayAttributeCenterTop = 1,
  EfiBadgingDisplayAttributeRightTop = 2,
  EfiBadgingDisplayAttributeCenterRight = 3,
  EfiBadgingDisplayAttributeRightBottom = 4,
  EfiBadgingDisplayAttributeCenterBottom = 5,
  EfiBadgingDisplayAttributeLeftBottom = 6,
  EfiBadgingDisplayAttributeCenterLeft = 7,
  EfiBadgingDisplayAttributeCenter = 8,
  EfiBadgingDisplayAttributeCustomized = 9,
};

struct EFI_OEM_BADGING_PROTOCOL {
  // *Instance counts up from 0 between calls; an error ends the images. The image is a new pool
  // block that the caller frees.
  EFI_STATUS(EFIAPI* GetImage)
  (EFI_OEM_BADGING_PROTOCOL* This, UINT32* Instance, EFI_BADGING_FORMAT* Format, UINT8** ImageData, UINTN* ImageSize,
   EFI_BADGING_DISPLAY_ATTRIBUTE* Attribute, UINTN* CoordinateX, UINTN* CoordinateY);
};
static_assert(sizeof(EFI_OEM_BADGING_PROTOCOL) == 8);
