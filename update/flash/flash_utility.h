// The flash utility: updates the system firmware from a capsule file on a storage volume, or
// completes an update that the platform handed over in a capsule across a reboot.
//
// An image is offered to the flash service in two steps. The running service first judges it
// (model, signature, size); only an image it accepts gets its own service driver started, which
// judges it again and writes it. Until an image is written, the running service is put back on
// every path that leaves the image unwritten.
#pragma once

#include "uefi/base.h"
#include "uefi/platform/flash_update.h"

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
constexpr EFI_GUID ENTER_UPDATE_VARIABLE_GUID = {
    0x96569704, 0xFCF8, 0x4D11, {0x99, 0x72, 0x95, 0xC0, 0xE1, 0xFF, 0x65, 0xB7}};
constexpr EFI_GUID BOARD_ITEM_CONTROL_VARIABLE_GUID = {
    0x0024FD50, 0x3BC1, 0x436C, {0xBD, 0xDD, 0x2C, 0x92, 0x51, 0x5C, 0x12, 0x85}};

// The outer header some capsule files begin with.
struct FLASH_CAPSULE_FILE_HEADER {
  EFI_GUID Guid;  // FLASH_CAPSULE_IMAGE_GUID
  UINT8 Reserved[8];
  UINT32 FileSize;  // the whole file, this header included
  UINT16 HeaderSize;
};
static_assert(offsetof(FLASH_CAPSULE_FILE_HEADER, FileSize) == 24);
static_assert(offsetof(FLASH_CAPSULE_FILE_HEADER, HeaderSize) == 28);

// Byte offsets of SIBoardItemControl.
constexpr UINTN kBoardItemControlSize = 29;
constexpr UINTN kBoardItemHideLogo = 9;
constexpr UINTN kBoardItemOfferInternet = 24;

constexpr UINTN kFlashPathCapacity = 349;     // characters, without the terminator
constexpr UINTN kFlashMessageCapacity = 256;  // characters of FlashWriteImage's message

// Sets up the utility, shows its page and returns; the front end's loop runs it from there.
// The status of clearing EnterOroUpdate.
EFI_STATUS FlashUtilityStart(UINTN, UINTN, UINTN);

// The drive list: -1 asks for its rows, -2 to leave, else the drive's row.
UINTN FlashOnDriveEvent(void* event, const INT32* value);
// The folder list: -1 does nothing, -2 asks to leave, else the row activated.
EFI_STATUS FlashOnFileActivated(void* event, const INT32* value);
// Esc on the page, the Exit button and -2 from a list.
void FlashLeave();

// The image a capsule file holds: the file without its outer header, when it has one. False
// when the header does not hold together.
bool FlashStripCapsuleHeader(const UINT8* file, UINTN size, const UINT8** image, UINTN* imageSize);
// Has the running service judge the image, then starts the image's own service driver in its
// place. EFI_UNSUPPORTED when the running service (or none) refuses the image, other failures
// when the image carries no driver that starts. On failure the running service is in place.
EFI_STATUS FlashLoadImageDriver(const void* image, UINTN size);
// Has the service judge the image: EFI_UNSUPPORTED when it refuses, else lookupStatus.
EFI_STATUS FlashCheckImage(const void* image, EFI_STATUS lookupStatus, FLASH_UPDATE_PROTOCOL** service);
// Writes the image through the installed service. On failure message holds the service's
// error text, or is empty when there is none to show.
EFI_STATUS FlashWriteImage(const void* image, CHAR16 (&message)[kFlashMessageCapacity]);
// Removes the capsule's service and puts the running one back, when an image's driver was
// started and its image is not to be written.
void FlashRestoreRunningService();

// The first acceptable update capsule among the HOBs: its image and its size.
EFI_STATUS FlashFindCapsuleInHobs(const void** image, UINTN* size);
// The boot mode of the hand-off HOB; full configuration when there is none.
UINT32 FlashBootMode();
