// The platform's flash service: it judges whether an image is a proper one for this board and
// writes it to the flash part, counting down while it writes. Each firmware image carries the
// driver of its own service, so after a capsule's driver starts, the installed service (and
// its FLASH_IMAGE_INFO) describes that capsule's image. Results are 0 for success.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID FLASH_UPDATE_PROTOCOL_GUID = {
    0x87D4C966, 0x0B3D, 0x486B, {0x8D, 0x53, 0xE5, 0xD1, 0xC9, 0xD8, 0x2E, 0x40}};

// The mode word the caller sets before each check and each write.
constexpr UINT32 kFlashModeWholeImage = 0x40101;
// The last argument of FlashImage and CheckImage.
constexpr UINT32 kFlashCallConstant = 16;

// Called by the service while it writes; the remaining count tells how far it has come.
using FLASH_PROGRESS_CALLBACK = void(EFIAPI*)();

// Owned by the service. The pointers are unaligned: read them through FlashInfoPointer.
#pragma pack(push, 1)
struct FLASH_IMAGE_INFO {
  UINT8 Reserved0[25];
  const char* VersionFirst;   // ASCII
  const char* VersionSecond;  // ASCII, shown straight after the first part
  UINT8 Reserved1[8];
  const char* BuildDate;  // ASCII
  UINT8 Reserved2[4];
  UINT32* ModeWord;
  UINT32* RemainingCount;
  const char* BoardModel;  // ASCII
  const char* ErrorText;   // ASCII, set when a write fails
};
#pragma pack(pop)
static_assert(offsetof(FLASH_IMAGE_INFO, VersionFirst) == 25);
static_assert(offsetof(FLASH_IMAGE_INFO, VersionSecond) == 33);
static_assert(offsetof(FLASH_IMAGE_INFO, BuildDate) == 49);
static_assert(offsetof(FLASH_IMAGE_INFO, ModeWord) == 61);
static_assert(offsetof(FLASH_IMAGE_INFO, RemainingCount) == 69);
static_assert(offsetof(FLASH_IMAGE_INFO, BoardModel) == 77);
static_assert(offsetof(FLASH_IMAGE_INFO, ErrorText) == 85);
static_assert(sizeof(FLASH_IMAGE_INFO) == 93);

struct FLASH_UPDATE_PROTOCOL {
  UINT64 Reserved;
  FLASH_IMAGE_INFO* ImageInfo;
  UINT32(EFIAPI* FlashImage)(const void* Image, FLASH_PROGRESS_CALLBACK Progress, UINT32 Constant);
  UINT32(EFIAPI* CheckImage)
  (const void* Image, FLASH_PROGRESS_CALLBACK Progress, UINT32 Constant, FLASH_UPDATE_PROTOCOL* This);
};
static_assert(offsetof(FLASH_UPDATE_PROTOCOL, ImageInfo) == 8);
static_assert(offsetof(FLASH_UPDATE_PROTOCOL, FlashImage) == 16);
static_assert(offsetof(FLASH_UPDATE_PROTOCOL, CheckImage) == 24);
