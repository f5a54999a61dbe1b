#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

constexpr UINT64 kCreate = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE;
constexpr UINT64 kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;

EFI_FILE_PROTOCOL* Root(EFI_HANDLE volume) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fs = nullptr;
  EXPECT_EQ(gBS->HandleProtocol(volume, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, reinterpret_cast<void**>(&fs)),
            EFI_SUCCESS);
  EFI_FILE_PROTOCOL* root = nullptr;
  EXPECT_EQ(fs->OpenVolume(fs, &root), EFI_SUCCESS);
  return root;
}

EFI_STATUS Write(EFI_FILE_PROTOCOL* file, const std::string& text) {
  UINTN size = text.size();
  return file->Write(file, &size, text.data());
}

}  // namespace

TEST(PlatformFileSystems, FilesAreMadeReadListedAndDeleted) {
  Platform platform;
  const EFI_HANDLE usb = platform.FileSystems().Add(u"STICK");
  EFI_FILE_PROTOCOL* root = Root(usb);
  EFI_FILE_PROTOCOL* file = nullptr;
  EXPECT_EQ(root->Open(root, &file, u"\\CAPTURE\\shot.bmp", kCreate, 0), EFI_NOT_FOUND);
  EFI_FILE_PROTOCOL* directory = nullptr;
  ASSERT_EQ(root->Open(root, &directory, u"CAPTURE", kCreate, EFI_FILE_DIRECTORY), EFI_SUCCESS);
  ASSERT_EQ(directory->Open(directory, &file, u"shot.bmp", kCreate, 0), EFI_SUCCESS);
  ASSERT_EQ(Write(file, "BM1234"), EFI_SUCCESS);
  ASSERT_EQ(file->SetPosition(file, 2), EFI_SUCCESS);
  ASSERT_EQ(Write(file, "xy"), EFI_SUCCESS);
  file->Close(file);
  EXPECT_EQ(platform.FileSystems().File(usb, u"\\capture\\SHOT.BMP"),
            (std::vector<UINT8>{'B', 'M', 'x', 'y', '3', '4'}));

  // Names are found without regard to case; reading stops at the end.
  ASSERT_EQ(root->Open(root, &file, u"\\Capture\\..\\capture\\Shot.bmp", EFI_FILE_MODE_READ, 0), EFI_SUCCESS);
  char text[16] = {};
  UINTN size = sizeof(text);
  ASSERT_EQ(file->Read(file, &size, text), EFI_SUCCESS);
  EXPECT_EQ(std::string(text, size), "BMxy34");
  size = sizeof(text);
  EXPECT_EQ(file->Read(file, &size, text), EFI_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(Write(file, "no"), EFI_ACCESS_DENIED);
  EXPECT_EQ(file->Delete(file), EFI_WARN_DELETE_FAILURE);  // opened for reading: closed, not deleted

  // A directory reads as one EFI_FILE_INFO per entry, then as empty.
  UINT8 info[128];
  size = 8;
  EXPECT_EQ(directory->Read(directory, &size, info), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, SIZE_OF_EFI_FILE_INFO + sizeof(u"shot.bmp"));
  ASSERT_EQ(directory->Read(directory, &size, info), EFI_SUCCESS);
  const auto* entry = reinterpret_cast<EFI_FILE_INFO*>(info);
  EXPECT_EQ(std::u16string(entry->FileName), u"shot.bmp");
  EXPECT_EQ(entry->FileSize, 6u);
  EXPECT_EQ(entry->ModificationTime.Year, platform.Runtime().WallClock().Year);
  size = sizeof(info);
  ASSERT_EQ(directory->Read(directory, &size, info), EFI_SUCCESS);
  EXPECT_EQ(size, 0u);

  EFI_FILE_PROTOCOL* again = nullptr;
  ASSERT_EQ(root->Open(root, &again, u"\\CAPTURE", kReadWrite, 0), EFI_SUCCESS);
  EXPECT_EQ(again->Delete(again), EFI_WARN_DELETE_FAILURE);  // not empty
  ASSERT_EQ(root->Open(root, &file, u"\\CAPTURE\\shot.bmp", kReadWrite, 0), EFI_SUCCESS);
  EXPECT_EQ(file->Delete(file), EFI_SUCCESS);
  EXPECT_FALSE(platform.FileSystems().File(usb, u"\\CAPTURE\\shot.bmp"));
  directory->Close(directory);
  root->Close(root);
  EXPECT_EQ(platform.FileSystems().OpenFileCount(), 0u);
}

TEST(PlatformFileSystems, WritesCanFail) {
  Platform platform;
  const EFI_HANDLE usb = platform.FileSystems().Add(u"SMALL", {}, 8);
  EFI_FILE_PROTOCOL* root = Root(usb);
  EFI_FILE_PROTOCOL* file = nullptr;
  ASSERT_EQ(root->Open(root, &file, u"a.txt", kCreate, 0), EFI_SUCCESS);
  platform.FileSystems().FailNthWrite(1);
  EXPECT_EQ(Write(file, "abc"), EFI_DEVICE_ERROR);
  EXPECT_EQ(platform.FileSystems().File(usb, u"a.txt")->size(), 0u);
  EXPECT_EQ(Write(file, "abcdefghi"), EFI_VOLUME_FULL);
  EXPECT_EQ(Write(file, "abcdefgh"), EFI_SUCCESS);

  UINT8 info[128];
  UINTN size = sizeof(info);
  ASSERT_EQ(root->GetInfo(root, &EFI_FILE_SYSTEM_INFO_ID, &size, info), EFI_SUCCESS);
  EXPECT_EQ(reinterpret_cast<EFI_FILE_SYSTEM_INFO*>(info)->FreeSpace, 0u);
  file->Close(file);
  EXPECT_DEATH(file->Close(file), "the file was closed");

  const EFI_HANDLE cd = platform.FileSystems().Add(u"DISC", {}, PlatformFileSystems::kDefaultCapacity, true);
  platform.FileSystems().PutFile(cd, u"\\EFI\\BOOT\\BOOTX64.EFI", std::vector<UINT8>{'M', 'Z'});
  EFI_FILE_PROTOCOL* disc = Root(cd);
  EXPECT_EQ(disc->Open(disc, &file, u"\\EFI\\BOOT\\BOOTX64.EFI", kReadWrite, 0), EFI_WRITE_PROTECTED);
  EXPECT_EQ(disc->Open(disc, &file, u"\\new", kCreate, 0), EFI_WRITE_PROTECTED);
  EXPECT_EQ(platform.FileSystems().List(cd, u"\\EFI\\BOOT"), (std::vector<std::u16string>{u"BOOTX64.EFI"}));
}
