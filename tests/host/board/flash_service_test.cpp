/*
 * Runs the board's flash service against a flash part that is only a byte vector behind a Block
 * I/O protocol. SetUp fills the part and publishes the protocol; each test that needs the service
 * then installs it and finds it through LocateProtocol. Because reads and writes end up in gDisk,
 * a test can compare the part's bytes with the sealed image directly.
 */
#include "board/flash/flash_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "board/standins/board_identity.h"
#include "build_settings.h"
#include "core/post/version_strings.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/block_io.h"

namespace {

using Image = std::vector<UINT8>;

// A file that can't be opened gives an empty image, which the size check in SetUp catches.
Image SealedImage() {
  std::ifstream file(VEMO_FLASH_TEST_IMAGE, std::ios::binary);
  return Image(std::istreambuf_iterator<char>(file), {});
}

constexpr UINT32 kBlockSize = 512;

// The flash part: a disk in memory that begins with a firmware volume.
struct FLASH_DISK {
  EFI_BLOCK_IO_PROTOCOL Protocol;  // first: found again from This
  EFI_BLOCK_IO_MEDIA Media;
  Image Bytes;
};
FLASH_DISK gDisk;

FLASH_DISK& Disk(EFI_BLOCK_IO_PROTOCOL*) { return gDisk; }

// The range is checked in bytes: block 2 with a size of 512 covers bytes 1024 to 1535, and a read
// may end exactly at the end of the part.
EFI_STATUS EFIAPI ReadBlocks(EFI_BLOCK_IO_PROTOCOL* self, UINT32, EFI_LBA lba, UINTN size, void* buffer) {
  FLASH_DISK& disk = Disk(self);
  if (lba * kBlockSize + size > disk.Bytes.size()) return EFI_INVALID_PARAMETER;
  std::memcpy(buffer, disk.Bytes.data() + lba * kBlockSize, size);
  return EFI_SUCCESS;
}

// Takes whole blocks only, as a block device does: 1024 bytes are written, 1000 are refused with
// nothing changed.
EFI_STATUS EFIAPI WriteBlocks(EFI_BLOCK_IO_PROTOCOL* self, UINT32, EFI_LBA lba, UINTN size, const void* buffer) {
  FLASH_DISK& disk = Disk(self);
  if (size % kBlockSize != 0 || lba * kBlockSize + size > disk.Bytes.size()) return EFI_INVALID_PARAMETER;
  std::memcpy(disk.Bytes.data() + lba * kBlockSize, buffer, size);
  return EFI_SUCCESS;
}

// Writes reach the vector at once, so nothing is left to flush.
EFI_STATUS EFIAPI FlushBlocks(EFI_BLOCK_IO_PROTOCOL*) { return EFI_SUCCESS; }

// The progress callback has no context argument, so the count is global and a test must reset it
// before counting.
UINT32 gProgressCalls = 0;
void EFIAPI Progress() { ++gProgressCalls; }
void EFIAPI NoProgress() {}

class BoardFlashServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sealed_ = SealedImage();
    // A failure here also skips the test body, which relies on the full size: BoardCheckImage gets
    // only a pointer and can't tell how long the buffer is.
    ASSERT_EQ(sealed_.size(), BuildSettings::kFlashImageSize);
    // The part holds an unsealed image: a volume header and erased bytes.
    gDisk = FLASH_DISK{};
    // The disk is global and outlives a test, so it is rebuilt each time. Filling it with 0xFF
    // also leaves no seal at its end.
    gDisk.Bytes.assign(BuildSettings::kFlashImageSize, 0xFF);
    const UINT32 signature = EFI_FVH_SIGNATURE;
    std::memcpy(&gDisk.Bytes[offsetof(EFI_FIRMWARE_VOLUME_HEADER, Signature)], &signature, sizeof(signature));
    // LastBlock is the number of the last block, not a count: a part of 1 MiB would have 2048
    // blocks and a LastBlock of 2047.
    gDisk.Media = {1, FALSE, TRUE, FALSE, FALSE, FALSE, kBlockSize, 0, gDisk.Bytes.size() / kBlockSize - 1, 0, 0, 0};
    gDisk.Protocol = {0x20001, &gDisk.Media, nullptr, ReadBlocks, WriteBlocks, FlushBlocks};
    EFI_HANDLE handle = nullptr;
    gBS->InstallProtocolInterface(&handle, &EFI_BLOCK_IO_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gDisk.Protocol);
  }

  // Returns null, with a failure recorded, when no service is installed. Call it again after a
  // reinstall, as the old pointer then belongs to the removed service.
  FLASH_UPDATE_PROTOCOL* Service() {
    void* interface = nullptr;
    EXPECT_EQ(gBS->LocateProtocol(&FLASH_UPDATE_PROTOCOL_GUID, nullptr, &interface), EFI_SUCCESS);
    return static_cast<FLASH_UPDATE_PROTOCOL*>(interface);
  }

  Platform platform_;
  Image sealed_;
};

TEST_F(BoardFlashServiceTest, AcceptsOnlyTheImageAsSealed) {
  EXPECT_EQ(BoardCheckImage(sealed_.data()), 0u);
  // The seal is the last structure of the image, so its fields are reached from the end.
  const UINTN seal = sealed_.size() - sizeof(BOARD_IMAGE_SEAL);
  const struct {
    const char* What;
    UINTN Offset;
  } alterations[] = {
      {"the board's volume", 0x40},
      {"the carried driver", 0x10100},
      {"an erased byte", sealed_.size() / 2},
      {"the magic", seal},
      {"the model", seal + offsetof(BOARD_IMAGE_SEAL, Model)},
      {"the version", seal + offsetof(BOARD_IMAGE_SEAL, Version) + 3},
      {"the signature", seal + offsetof(BOARD_IMAGE_SEAL, Signature) + 100},
  };
  for (const auto& alteration : alterations) {
    SCOPED_TRACE(alteration.What);
    Image altered = sealed_;
    // Flipping one bit always changes the byte, whatever it held, and each round starts from a
    // fresh copy, so a refusal comes from that one place.
    altered[alteration.Offset] ^= 0x01;
    EXPECT_NE(BoardCheckImage(altered.data()), 0u);
  }
}

TEST_F(BoardFlashServiceTest, WritesTheWholeImageCountingDown) {
  ASSERT_EQ(InstallBoardFlashService(false), EFI_SUCCESS);
  FLASH_UPDATE_PROTOCOL* service = Service();
  // An unsealed part is described by the build.
  EXPECT_STREQ(service->ImageInfo->VersionFirst, "40");
  EXPECT_STREQ(service->ImageInfo->VersionSecond, "23");
  EXPECT_STREQ(service->ImageInfo->BoardModel, "VM-X570 Oro");

  EXPECT_EQ(service->CheckImage(sealed_.data(), NoProgress, kFlashCallConstant, service), 0u);
  gProgressCalls = 0;
  EXPECT_EQ(service->FlashImage(sealed_.data(), Progress, kFlashCallConstant), 0u);
  EXPECT_EQ(gDisk.Bytes, sealed_);
  EXPECT_EQ(*service->ImageInfo->RemainingCount, 0u);
  // One call per 64 KiB written: an image of 16 MiB would give 256. The check above passes
  // NoProgress and adds none.
  EXPECT_EQ(gProgressCalls, BuildSettings::kFlashImageSize / (64 * 1024));

  // The next start finds the new image's seal in the part.
  EFI_HANDLE handle = nullptr;
  UINTN size = sizeof(handle);
  // The buffer has room for one handle, so success also shows that just one service is installed.
  ASSERT_EQ(gBS->LocateHandle(ByProtocol, &FLASH_UPDATE_PROTOCOL_GUID, nullptr, &size, &handle), EFI_SUCCESS);
  // Stands in for a restart. With the old service still there, LocateProtocol could return it with
  // the version it read before the update.
  ASSERT_EQ(gBS->UninstallProtocolInterface(handle, &FLASH_UPDATE_PROTOCOL_GUID, service), EFI_SUCCESS);
  ASSERT_EQ(InstallBoardFlashService(false), EFI_SUCCESS);
  EXPECT_STREQ(Service()->ImageInfo->VersionSecond, "24");
  // And the board's version item, which the POST screen shows, is the written image's.
  ASSERT_EQ(InstallFirmwareVersion(), EFI_SUCCESS);
  void* found = nullptr;
  ASSERT_EQ(gBS->LocateProtocol(&FIRMWARE_VERSION_PROTOCOL_GUID, nullptr, &found), EFI_SUCCESS);
  CHAR16 text[32];
  UINTN textSize = sizeof(text);
  ASSERT_EQ(static_cast<FIRMWARE_VERSION_PROTOCOL*>(found)->GetItem(kFirmwareVersionItem, text, &textSize),
            EFI_SUCCESS);
  // The two version parts, 40 and 24, appear joined as 4024, followed by the year of the build.
  EXPECT_EQ(std::u16string(text), u"1.00.4024 2026");
}

TEST_F(BoardFlashServiceTest, AFailingPartSaysWhyAndARefusedImageIsNotWritten) {
  ASSERT_EQ(InstallBoardFlashService(false), EFI_SUCCESS);
  FLASH_UPDATE_PROTOCOL* service = Service();
  Image altered = sealed_;
  altered[0x40] ^= 1;
  EXPECT_NE(service->FlashImage(altered.data(), Progress, kFlashCallConstant), 0u);
  // The part still holds the erased 0xFF here, since the volume signature that SetUp wrote ends
  // well before offset 0x40.
  EXPECT_NE(gDisk.Bytes[0x40], altered[0x40]);

  const UINT8 fail = 1;
  // Set only now, so that the refusal above is due to the altered image and not to the simulated
  // failure.
  gRT->SetVariable(kBoardFlashFailVariable, &BOARD_FLASH_STATE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, &fail);
  EXPECT_NE(service->FlashImage(sealed_.data(), Progress, kFlashCallConstant), 0u);
  EXPECT_STREQ(service->ImageInfo->ErrorText, "The flash part did not answer");
  EXPECT_NE(gDisk.Bytes, sealed_);
}

// Started from a capsule, the service has no version to show until CheckImage accepts an image;
// the texts then come from that image, 24, and not from the build's 23.
TEST_F(BoardFlashServiceTest, AServiceFromACapsuleDescribesTheImageItAccepted) {
  ASSERT_EQ(InstallBoardFlashService(true), EFI_SUCCESS);
  FLASH_UPDATE_PROTOCOL* service = Service();
  EXPECT_STREQ(service->ImageInfo->VersionFirst, "");
  ASSERT_EQ(service->CheckImage(sealed_.data(), NoProgress, kFlashCallConstant, service), 0u);
  EXPECT_STREQ(service->ImageInfo->VersionFirst, "40");
  EXPECT_STREQ(service->ImageInfo->VersionSecond, "24");
  EXPECT_STREQ(service->ImageInfo->BuildDate, "12/29/2026");
}

}  // namespace
