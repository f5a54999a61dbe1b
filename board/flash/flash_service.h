// The reference board's flash service. It accepts an image only when the seal at the image's
// end names this board's model and carries a signature of the board's key over everything
// before it, and it writes an accepted image to the flash part: the disk whose first blocks hold
// the board's firmware volume. A board variable makes the next writes fail, for tests.
//
// A service describes the image it belongs to: the one in the flash part for the service that
// was started from it, the image it accepted for one started from a capsule in memory.
#pragma once

#include "uefi/base.h"
#include "uefi/platform/flash_update.h"

// The end of every whole flash image.
struct BOARD_IMAGE_SEAL {
  char Magic[8];  // kBoardSealMagic
  char Model[32];
  char Version[8];  // four digits: the first two and the last two are shown as the two parts
  char Date[16];
  UINT32 SignatureSize;
  UINT32 Reserved;
  UINT8 Signature[256];  // RSA-2048 PKCS#1 v1.5 over SHA-256 of the image up to here
  UINT8 Padding[184];
};
static_assert(offsetof(BOARD_IMAGE_SEAL, Model) == 8);
static_assert(offsetof(BOARD_IMAGE_SEAL, Version) == 40);
static_assert(offsetof(BOARD_IMAGE_SEAL, Date) == 48);
static_assert(offsetof(BOARD_IMAGE_SEAL, SignatureSize) == 64);
static_assert(offsetof(BOARD_IMAGE_SEAL, Signature) == 72);
static_assert(sizeof(BOARD_IMAGE_SEAL) == 512);

constexpr char kBoardSealMagic[8] = {'V', 'E', 'M', 'O', 'S', 'E', 'A', 'L'};
constexpr UINTN kBoardSealSignedFields = offsetof(BOARD_IMAGE_SEAL, Signature);

// Makes every write fail while it holds a non-zero byte (volatile, set by tests).
constexpr EFI_GUID BOARD_FLASH_STATE_GUID = {
    0x3E7A91C4, 0x58D2, 0x4B06, {0x9C, 0x1F, 0x62, 0xA0, 0x4D, 0xB8, 0x17, 0xE5}};
constexpr const CHAR16 kBoardFlashFailVariable[] = u"BoardFlashFail";

// 0 when the image (kFlashImageSize bytes from image) is sealed for this board.
UINT32 BoardCheckImage(const UINT8* image);

// The seal at the end of the image in the flash part; false when the part has none.
bool BoardReadFlashPartSeal(BOARD_IMAGE_SEAL* seal);

// Installs the service on a new handle. fromMemory: started from a capsule, not from the flash part.
EFI_STATUS InstallBoardFlashService(bool fromMemory);
