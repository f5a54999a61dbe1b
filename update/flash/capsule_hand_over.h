// How an update image reaches the flash utility: as a capsule file, which may begin with an
// outer header, or in a UEFI capsule HOB that the platform left across a reset; and the boot
// mode that says which.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID FLASH_CAPSULE_IMAGE_GUID = {
    0x4A3CA68B, 0x7723, 0x48FB, {0x80, 0x3D, 0x57, 0x8C, 0xC1, 0xFE, 0xC4, 0x4D}};
// The FFS file that carries an image's flash-service driver.
constexpr EFI_GUID FLASH_SERVICE_DRIVER_FILE_GUID = {
    0x97AF1D95, 0x203C, 0x42DE, {0x8D, 0x53, 0xD1, 0x3E, 0xB7, 0xE5, 0xA5, 0x5A}};
// The platform's update capsule, unless FwUpdCapGuid names another.
constexpr EFI_GUID FLASH_DEFAULT_CAPSULE_GUID = {
    0xC0924E83, 0x4D8F, 0x50AF, {0xAA, 0xEF, 0xF7, 0x9F, 0xD4, 0xB5, 0x7F, 0x43}};
constexpr EFI_GUID FLASH_CAPSULE_GUID_VARIABLE_GUID = {
    0x8E99C26B, 0x2C18, 0x44CE, {0x9F, 0x89, 0x1D, 0x93, 0x48, 0x57, 0xCE, 0xA2}};

// The outer header some capsule files begin with.
struct FLASH_CAPSULE_FILE_HEADER {
  EFI_GUID Guid;  // FLASH_CAPSULE_IMAGE_GUID
  UINT8 Reserved[8];
  UINT32 FileSize;  // the whole file, this header included
  UINT16 HeaderSize;
};
static_assert(offsetof(FLASH_CAPSULE_FILE_HEADER, FileSize) == 24);
static_assert(offsetof(FLASH_CAPSULE_FILE_HEADER, HeaderSize) == 28);

// The image a capsule file holds: the file without its outer header, when it has one. False
// when the header does not hold together.
bool FlashStripCapsuleHeader(const UINT8* file, UINTN size, const UINT8** image, UINTN* imageSize);

// The first acceptable update capsule among the HOBs: its image and its size.
EFI_STATUS FlashFindCapsuleInHobs(const void** image, UINTN* size);
// The boot mode of the hand-off HOB; full configuration when there is none.
UINT32 FlashBootMode();
