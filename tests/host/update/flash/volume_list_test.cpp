#include "update/flash/volume_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/support/pool.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"

namespace {

using Path = std::vector<UINT8>;

struct NODE {
  UINT8 Type;
  UINT8 SubType;
};

Path DevicePath(std::initializer_list<NODE> nodes) {
  Path path;
  for (const NODE& node : nodes) path.insert(path.end(), {node.Type, node.SubType, 8, 0, 0, 0, 0, 0});
  path.insert(path.end(), {DevicePathType::End, EndSubType::Entire, 4, 0});
  return path;
}

const NODE kPci{DevicePathType::Hardware, HardwareSubType::Pci};
const NODE kUsb{DevicePathType::Messaging, MessagingSubType::Usb};
const NODE kSata{DevicePathType::Messaging, MessagingSubType::Sata};
const NODE kCdRom{DevicePathType::Media, MediaSubType::CdRom};
const NODE kHardDrive{DevicePathType::Media, MediaSubType::HardDrive};
constexpr UINT64 kMiB = 1 << 20;

class VolumeListTest : public ::testing::Test {
 protected:
  EFI_HANDLE Add(const Path& path, UINT64 mebibytes) {
    return platform_.FileSystems().Add(u"STICK", path, mebibytes * kMiB);
  }
  Platform platform_;
};

TEST_F(VolumeListTest, NoVolumeLeavesTheListEmpty) {
  EXPECT_EQ(VolBuildList(), EFI_UNSUPPORTED);
  EXPECT_EQ(gVolumeList.Count, 0u);
  EXPECT_EQ(VolOpenFile(&gVolumeList, u"fs0:\\", EFI_FILE_MODE_READ), nullptr);
}

// A USB node before any other messaging node makes a stick; a disc image behind USB does not,
// nor does a USB node after a SATA one.
TEST_F(VolumeListTest, NamesEveryVolumeAndTheUsbSubset) {
  Add(DevicePath({kPci, kSata, kHardDrive}), 64);
  Add(DevicePath({kPci, kUsb, kCdRom}), 700);
  Add(DevicePath({kPci, kUsb, kUsb, kHardDrive}), 15);
  Add(DevicePath({kPci, kSata, kUsb}), 8);
  ASSERT_EQ(VolBuildList(), EFI_SUCCESS);

  EXPECT_EQ(gVolumeList.Count, 4u);
  EXPECT_EQ(gVolumeList.DisplayNames,
            (std::vector<std::u16string>{u"fs0:\\ [64 MB]", u"fs1:\\ [700 MB]", u"fs2:\\ [15 MB]", u"fs3:\\ [8 MB]"}));
  EXPECT_EQ(gVolumeList.PlainNames[3], u"fs3:\\");
  EXPECT_EQ(gVolumeList.UsbCount, 1u);
  EXPECT_EQ(gVolumeList.UsbIndexMap, std::vector<UINT64>{2});
  EXPECT_EQ(gVolumeList.UsbPlainNames, std::vector<std::u16string>{u"fs2:\\"});
  EXPECT_EQ(gVolumeList.UsbDisplayNames, std::vector<std::u16string>{u"fs0:\\ [USB 15 MB]"});

  // A rebuild forgets what the last one found.
  ASSERT_EQ(VolBuildList(), EFI_SUCCESS);
  EXPECT_EQ(gVolumeList.DisplayNames.size(), 4u);
  EXPECT_EQ(gVolumeList.UsbIndexMap.size(), 1u);
}

TEST_F(VolumeListTest, ParsesTheVolumeNumberOfAPath) {
  const struct {
    const CHAR16* Path;
    UINT64 Index;
  } cases[] = {
      {u"fs0:\\", 0},
      {u"fs12:\\a\\b", 12},
      {u"fs 3:\\", 3},
      {u"fs:\\", 0},
      {u"fs18446744073709551615:\\", ~0ull},
      {u"fs99999999999999999999:\\", ~0ull},
  };
  for (const auto& c : cases) EXPECT_EQ(VolParseIndex(c.Path), c.Index) << std::u16string(c.Path).size();

  CHAR16 text[] = u"xxabcxx";
  WideTrimChar(text, u'x');
  EXPECT_EQ(std::u16string(text), u"abc");
}

TEST_F(VolumeListTest, OpensOnlyPathsThatNameAVolumeAndAFile) {
  const EFI_HANDLE stick = Add(DevicePath({kPci, kUsb}), 16);
  const std::vector<UINT8> data = {1, 2, 3, 4, 5};
  platform_.FileSystems().PutFile(stick, u"\\BIOS\\IMAGE.CAP", data);
  ASSERT_EQ(VolBuildList(), EFI_SUCCESS);

  for (const CHAR16* refused : {u"fs0:", u"fs1:\\BIOS\\IMAGE.CAP", u"fs0:\\BIOS\\MISSING.CAP"}) {
    EXPECT_EQ(VolOpenFile(&gVolumeList, refused, EFI_FILE_MODE_READ), nullptr);
  }
  EFI_FILE_PROTOCOL* root = VolOpenFile(&gVolumeList, u"fs0:\\", EFI_FILE_MODE_READ);
  ASSERT_NE(root, nullptr);
  root->Close(root);

  EFI_FILE_PROTOCOL* file = VolOpenFile(&gVolumeList, u"fs0:\\BIOS\\IMAGE.CAP", EFI_FILE_MODE_READ);
  ASSERT_NE(file, nullptr);
  void* buffer = nullptr;
  UINT64 size = 0;
  // A hint too small for the information is regrown.
  EXPECT_EQ(VolReadFile(file, &buffer, &size, 8), data.size());
  const PoolPtr<UINT8> contents(static_cast<UINT8*>(buffer));
  EXPECT_EQ(std::vector<UINT8>(contents.Get(), contents.Get() + size), data);
  file->Close(file);
  EXPECT_EQ(platform_.FileSystems().OpenFileCount(), 0u);
}

TEST_F(VolumeListTest, WritesFromTheStartAndRefusesMissingArguments) {
  const EFI_HANDLE stick = Add(DevicePath({kPci, kUsb}), 16);
  platform_.FileSystems().PutFile(stick, u"\\SHOT.BMP", std::vector<UINT8>{9, 9, 9});
  ASSERT_EQ(VolBuildList(), EFI_SUCCESS);
  EFI_FILE_PROTOCOL* file = VolOpenFile(&gVolumeList, u"fs0:\\SHOT.BMP", EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
  ASSERT_NE(file, nullptr);
  file->SetPosition(file, 2);

  const UINT8 bytes[] = {7, 7};
  const void* buffer = bytes;
  const void* none = nullptr;
  UINT64 written = 0;
  EXPECT_EQ(VolWriteFile(file, &none, &written, 2), 0u);
  EXPECT_EQ(VolWriteFile(file, &buffer, nullptr, 2), 0u);
  EXPECT_EQ(VolWriteFile(file, &buffer, &written, 2), 2u);
  EXPECT_EQ(written, 2u);
  file->Close(file);
  EXPECT_EQ(platform_.FileSystems().File(stick, u"\\SHOT.BMP"), (std::vector<UINT8>{7, 7, 9}));

  platform_.FileSystems().FailNthWrite(1);
  file = VolOpenFile(&gVolumeList, u"fs0:\\SHOT.BMP", EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
  EXPECT_EQ(VolWriteFile(file, &buffer, &written, 2), 0u);
  file->Close(file);
}

TEST_F(VolumeListTest, ListsFoldersAndFilesThatHoldAFilter) {
  const EFI_HANDLE stick = Add(DevicePath({kPci, kUsb}), 16);
  const std::vector<UINT8> data(300, 0xAB);
  platform_.FileSystems().PutFile(stick, u"\\IMAGE.CAP.BAK", data);
  platform_.FileSystems().PutFile(stick, u"\\notes.txt", data);
  platform_.FileSystems().PutFile(stick, u"\\lower.cap", data);
  platform_.FileSystems().PutFile(stick, u"\\Mixed.Cap", data);
  platform_.FileSystems().PutFile(stick, u"\\OLD\\A.CAP", data);
  ASSERT_EQ(VolBuildList(), EFI_SUCCESS);

  const NAME_FILTERS filters{u".cap", u".CAP"};
  const auto listing = VolReadDirectory(&gVolumeList, u"fs0:\\", &filters);
  ASSERT_TRUE(listing.has_value());
  std::vector<std::u16string> names = listing->Names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"IMAGE.CAP.BAK", u"OLD", u"lower.cap"}));
  for (UINTN i = 0; i < listing->Count; ++i) {
    const bool folder = listing->Names[i] == u"OLD";
    EXPECT_EQ(listing->DirectoryFlags[i], folder ? 1 : 0);
    EXPECT_EQ(listing->FileSizes[i], folder ? 0u : data.size());
  }
  EXPECT_FALSE(VolReadDirectory(&gVolumeList, u"fs0:\\MISSING\\", &filters).has_value());
  EXPECT_EQ(platform_.FileSystems().OpenFileCount(), 0u);
}

}  // namespace
