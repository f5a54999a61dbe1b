#include "boot/launch/boot_launch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boot/options/boot_options.h"
#include "core/post/boot_flow.h"
#include "core/post/post_status.h"
#include "core/support/device_path.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "tests/host/boot/launch/device_path_builders.h"
#include "tests/host/boot/options/boot_options_fixture.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/disk_io.h"
#include "uefi/protocol/usb_io.h"

namespace {

using Bytes = std::vector<UINT8>;
using namespace device_path_builders;

Bytes PartitionNode(UINT32 number, UINT8 signatureByte) {
  HARDDRIVE_DEVICE_PATH node{};
  node.PartitionNumber = number;
  node.Signature[0] = signatureByte;
  node.SignatureType = 2;
  Bytes bytes(reinterpret_cast<const UINT8*>(&node) + 4, reinterpret_cast<const UINT8*>(&node) + sizeof(node));
  return Node(DevicePathType::Media, MediaSubType::HardDrive, bytes.data(), bytes.size());
}

int gStarts;
EFI_STATUS EFIAPI CountingImage(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  ++gStarts;
  return EFI_SUCCESS;
}

int gHandOvers;
EFI_STATUS EFIAPI HandOver() {
  ++gHandOvers;
  return EFI_ABORTED;
}

class BootLaunchTest : public ::testing::Test {
 protected:
  BootLaunchTest() { gStarts = gHandOvers = 0; }

  // A partition with Block I/O and its whole path.
  void AddPartition(const Bytes& path, bool logical = true) {
    media_.push_back(std::make_unique<EFI_BLOCK_IO_MEDIA>());
    media_.back()->LogicalPartition = logical;
    media_.back()->BlockSize = 512;
    blockIo_.push_back(std::make_unique<EFI_BLOCK_IO_PROTOCOL>());
    blockIo_.back()->Media = media_.back().get();
    paths_.push_back(path);
    EFI_HANDLE handle = nullptr;
    gBS->InstallMultipleProtocolInterfaces(&handle, &EFI_BLOCK_IO_PROTOCOL_GUID, blockIo_.back().get(),
                                           &EFI_DEVICE_PATH_PROTOCOL_GUID, paths_.back().data(), nullptr);
  }
  void Register(const Bytes& path) { platform_.Images().RegisterFile(AsPath(path), CountingImage); }

  Platform platform_;
  std::vector<std::unique_ptr<EFI_BLOCK_IO_MEDIA>> media_;
  std::vector<std::unique_ptr<EFI_BLOCK_IO_PROTOCOL>> blockIo_;
  std::vector<Bytes> paths_;
};

// A short hard-drive path boots through the whole path of the partition with its number and
// signature; without such a partition nothing loads.
TEST_F(BootLaunchTest, ExpandsAShortHardDrivePathOrAnswersNotFound) {
  AddPartition(Path({PciNode(1), PartitionNode(1, 0xAA)}), /*logical=*/false);
  AddPartition(Path({PciNode(2), PartitionNode(2, 0xAA)}));
  AddPartition(Path({PciNode(3), PartitionNode(1, 0xAA)}));
  Register(Path({PciNode(3), PartitionNode(1, 0xAA), FileNode(u"\\loader.efi")}));
  gPostStatus = POST_STATUS_BOOT_OPTIONS_LOADED;

  EXPECT_EQ(BootOptionLaunch(AsPath(Path({PartitionNode(1, 0xAA), FileNode(u"\\loader.efi")})), nullptr, 0, TRUE),
            EFI_SUCCESS);
  EXPECT_EQ(gStarts, 1);
  EXPECT_EQ(gPostStatus, POST_STATUS_BOOT_OPTIONS_LOADED);

  EXPECT_EQ(BootOptionLaunch(AsPath(Path({PartitionNode(1, 0xBB), FileNode(u"\\loader.efi")})), nullptr, 0, TRUE),
            EFI_NOT_FOUND);
  EXPECT_EQ(gStarts, 1);
}

// A file system named by the whole path boots its removable-media file when the option's file
// does not load; a path that goes past a file system does not.
TEST_F(BootLaunchTest, FallsBackToTheRemovableMediaFile) {
  const Bytes stick = Path({PciNode(4)});
  const EFI_HANDLE volume = platform_.FileSystems().Add(u"STICK", stick);
  EFI_DEVICE_PATH_PROTOCOL* fallback = FileDevicePathBuild(volume, kRemovableMediaBootFile);
  platform_.Images().RegisterFile(fallback, CountingImage);
  FreePool(fallback);

  EXPECT_EQ(BootOptionLaunch(AsPath(stick), nullptr, 0, TRUE), EFI_SUCCESS);
  EXPECT_EQ(gStarts, 1);
  EXPECT_EQ(BootOptionLaunch(AsPath(Path({PciNode(4), FileNode(u"\\missing.efi")})), nullptr, 0, TRUE), EFI_NOT_FOUND);
  EXPECT_EQ(gStarts, 1);
}

TEST_F(BootLaunchTest, TheEndAfterFirstBootFlowHandsTheLaunchOver) {
  const Bytes file = Path({PciNode(5), FileNode(u"\\os.efi")});
  Register(file);
  gBootFlow = BootFlow::EndAfterFirstBoot;
  EXPECT_EQ(BootOptionLaunch(AsPath(file), nullptr, 0, TRUE), EFI_UNSUPPORTED);

  BOOT_LAUNCH_HOOK_PROTOCOL hook = {HandOver};
  EFI_HANDLE handle = nullptr;
  gBS->InstallProtocolInterface(&handle, &BOOT_LAUNCH_HOOK_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &hook);
  EXPECT_EQ(BootOptionLaunch(AsPath(file), nullptr, 0, TRUE), EFI_ABORTED);
  EXPECT_EQ(gHandOvers, 1);
  EXPECT_EQ(gStarts, 0);
  EXPECT_EQ(gPostStatus, POST_STATUS_BOOTING);
}

// Each file system is tried in turn, starting after the one used last, until a launch succeeds.
TEST_F(BootLaunchTest, BootsAFilePathFromTheFirstFileSystemThatHasIt) {
  EXPECT_EQ(BootFilePath(u"\\tool.efi"), EFI_UNSUPPORTED);
  platform_.FileSystems().Add(u"EMPTY", Path({PciNode(1)}));
  const EFI_HANDLE second = platform_.FileSystems().Add(u"TOOLS", Path({PciNode(2)}));
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> tool(FileDevicePathBuild(second, u"\\tool.efi"));
  platform_.Images().RegisterFile(tool.Get(), CountingImage);
  EXPECT_EQ(BootFilePath(u"\\tool.efi"), EFI_SUCCESS);
  EXPECT_EQ(gStarts, 1);
  EXPECT_NE(BootFilePath(u"\\other.efi"), EFI_SUCCESS);
  EXPECT_EQ(BootFilePath(u"\\tool.efi"), EFI_SUCCESS);
  EXPECT_EQ(gStarts, 2);
}

// The USB device of a USB class path is found by its descriptor; its removable-media file is
// probed on the file systems of its disks, and the probe's image does not stay loaded.
EFI_USB_DEVICE_DESCRIPTOR gDescriptor{};
EFI_STATUS EFIAPI Descriptor(EFI_USB_IO_PROTOCOL*, EFI_USB_DEVICE_DESCRIPTOR* out) {
  *out = gDescriptor;
  return EFI_SUCCESS;
}

std::vector<EFI_HANDLE> gLoaded;
decltype(EFI_BOOT_SERVICES::LoadImage) gLoadImage;
EFI_STATUS EFIAPI RecordingLoad(BOOLEAN policy, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path, void* source,
                                UINTN size, EFI_HANDLE* image) {
  const EFI_STATUS status = gLoadImage(policy, parent, path, source, size, image);
  if (!EFI_ERROR(status)) gLoaded.push_back(*image);
  return status;
}

TEST_F(BootLaunchTest, BootsAUsbStickByItsClassAndUnloadsTheProbe) {
  gLoadImage = gBS->LoadImage;
  gBS->LoadImage = RecordingLoad;
  EFI_USB_IO_PROTOCOL usb{};
  usb.UsbGetDeviceDescriptor = Descriptor;
  gDescriptor.IdVendor = 0x1234;
  gDescriptor.IdProduct = 0x5678;
  gDescriptor.DeviceClass = 8;
  UINT8 diskIo = 0;
  EFI_HANDLE device = nullptr;
  gBS->InstallMultipleProtocolInterfaces(&device, &EFI_USB_IO_PROTOCOL_GUID, &usb, &EFI_DISK_IO_PROTOCOL_GUID, &diskIo,
                                         nullptr);
  const EFI_HANDLE stick = platform_.FileSystems().Add(u"STICK", Path({PciNode(6)}));
  void* opened = nullptr;
  ASSERT_EQ(gBS->OpenProtocol(device, &EFI_DISK_IO_PROTOCOL_GUID, &opened, gImageHandle, stick,
                              EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER),
            EFI_SUCCESS);
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> fallback(FileDevicePathBuild(stick, kRemovableMediaBootFile));
  platform_.Images().RegisterFile(fallback.Get(), CountingImage);

  const struct {
    UINT16 Vendor;
    UINT8 DeviceClass;
    EFI_STATUS Status;
  } cases[] = {{0xFFFF, 0xFF, EFI_SUCCESS}, {0x1234, 8, EFI_SUCCESS}, {0x1234, 3, EFI_NOT_FOUND}};
  for (const auto& c : cases) {
    USB_CLASS_DEVICE_PATH node{{DevicePathType::Messaging, MessagingSubType::UsbClass, {sizeof(node), 0}},
                               c.Vendor,
                               0xFFFF,
                               c.DeviceClass,
                               0xFF,
                               0xFF};
    Bytes path(reinterpret_cast<const UINT8*>(&node), reinterpret_cast<const UINT8*>(&node) + sizeof(node));
    path.insert(path.end(), {0x7F, 0xFF, 4, 0});
    gStarts = 0;
    EXPECT_EQ(BootOptionLaunch(AsPath(path), nullptr, 0, TRUE), c.Status) << c.Vendor << " " << int(c.DeviceClass);
    EXPECT_EQ(gStarts, c.Status == EFI_SUCCESS ? 1 : 0);
  }
  EXPECT_EQ(gLoaded.size(), 4u);  // a probe and a launch for each stick found
  for (const EFI_HANDLE image : gLoaded) EXPECT_FALSE(platform_.Images().IsLoaded(image));
}

UINT16 gSeenBootCurrent;
bool gSawBootNowActive;
EFI_STATUS EFIAPI NoticingImage(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  UINTN size = sizeof(gSeenBootCurrent);
  gRT->GetVariable(kBootCurrentName, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, &gSeenBootCurrent);
  void* marker = nullptr;
  gSawBootNowActive = !EFI_ERROR(gBS->LocateProtocol(&BOOT_NOW_ACTIVE_GUID, nullptr, &marker));
  return EFI_SUCCESS;
}

using BootListLaunch = BootOptionsTest;

// A menu that lists BootOrder's order boots the entry it named, not the one at that place of
// the table.
TEST_F(BootListLaunch, BootsTheEntryTheMenuNamed) {
  EXPECT_EQ(BootListBootEntry(0, true), EFI_NOT_FOUND);
  const Bytes first = Path({PciNode(1), FileNode(u"\\first.efi")});
  const Bytes second = Path({PciNode(2), FileNode(u"\\second.efi")});
  platform_.Images().RegisterFile(AsPath(first), NoticingImage);
  platform_.Images().RegisterFile(AsPath(second), NoticingImage);
  Boot(1, kActive, u"First", first);
  Boot(2, kActive, u"Second", second);
  StoredOrder(u"BootOrder", {2, 1});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  CachedOrder(VAR_INDEX_BOOT_ORDER, {2, 1});

  EXPECT_EQ(BootListBootEntry(0, true), EFI_SUCCESS);
  EXPECT_EQ(gSeenBootCurrent, 2);
  EXPECT_TRUE(gSawBootNowActive);
  void* marker = nullptr;
  EXPECT_EQ(gBS->LocateProtocol(&BOOT_NOW_ACTIVE_GUID, nullptr, &marker), EFI_NOT_FOUND);
  UINTN size = 0;
  EXPECT_EQ(gRT->GetVariable(kBootCurrentName, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, nullptr), EFI_NOT_FOUND);

  EXPECT_EQ(BootListBootEntry(0, false), EFI_SUCCESS);
  EXPECT_EQ(gSeenBootCurrent, 1);
  EXPECT_EQ(BootListBootEntry(2, true), EFI_OUT_OF_RESOURCES);
}

}  // namespace
