// The flash utility: updates the system firmware from a capsule file on a storage volume, or
// completes an update that the platform handed over in a capsule across a reboot.
//
// An image is offered to the flash service in two steps. The running service first judges it
// (model, signature, size); only an image it accepts gets its own service driver started, which
// judges it again and writes it. Until an image is written, the running service is put back on
// every path that leaves the image unwritten.
#pragma once

#include <span>

#include "uefi/base.h"
#include "uefi/platform/flash_update.h"
#include "update/flash/capsule_hand_over.h"

constexpr EFI_GUID ENTER_UPDATE_VARIABLE_GUID = {
    0x96569704, 0xFCF8, 0x4D11, {0x99, 0x72, 0x95, 0xC0, 0xE1, 0xFF, 0x65, 0xB7}};
constexpr EFI_GUID BOARD_ITEM_CONTROL_VARIABLE_GUID = {
    0x0024FD50, 0x3BC1, 0x436C, {0xBD, 0xDD, 0x2C, 0x92, 0x51, 0x5C, 0x12, 0x85}};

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

// Has the running service judge the image, then starts the image's own service driver in its
// place. EFI_UNSUPPORTED when the running service (or none) refuses the image, other failures
// when the image carries no driver that starts. On failure the running service is in place.
EFI_STATUS FlashLoadImageDriver(const void* image, UINTN size);
// Has the service judge the image: EFI_UNSUPPORTED when it refuses, else lookupStatus.
EFI_STATUS FlashCheckImage(const void* image, EFI_STATUS lookupStatus, FLASH_UPDATE_PROTOCOL** service);
// Whether the running service would write this capsule file (its header stripped, at least a
// whole image): the check that a downloaded file passes before it is kept or run.
EFI_STATUS FlashServiceAcceptsImage(std::span<const UINT8> file);
// Writes the image through the installed service. On failure message holds the service's
// error text, or is empty when there is none to show.
EFI_STATUS FlashWriteImage(const void* image, CHAR16 (&message)[kFlashMessageCapacity]);
// Removes the capsule's service and puts the running one back, when an image's driver was
// started and its image is not to be written.
void FlashRestoreRunningService();
