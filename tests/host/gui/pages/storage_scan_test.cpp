/*
 * Fakes the PCI configuration space and the drives that the storage scan reads, then compares the
 * text of each board port with what the scan should have found. The fixture installs a root bridge
 * whose reads are answered from gConfig, AddDrive publishes a device path and a Disk Info
 * interface together, and Port fetches a slot's text. Registers and drives must be in place before
 * BoardBuildStoragePortList runs, because the port texts are its result. The firmware tables hold
 * raw pointers into the fixture, which owns that memory for the whole test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/support/pool.h"
#include "gui/pages/board_info/board_info.h"
#include "gui/pages/board_info/storage_ports.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/platform/storage_port_info.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/protocol/pci_root_bridge_io.h"

namespace {

// Lives outside the fixture because ConfigRead ignores its protocol pointer. It therefore outlasts
// a test, and the fixture's destructor has to empty it.
std::map<UINT64, UINT8> gConfig;  // configuration bytes by root-bridge address

EFI_STATUS EFIAPI ConfigRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH, UINT64 address,
                             UINTN, void* buffer) {
  // An address that no test set reads as 0xFF, as absent PCI hardware does. One byte is stored
  // whatever width and count are passed, so this fake suits byte reads.
  const auto found = gConfig.find(address);
  *static_cast<UINT8*>(buffer) = found == gConfig.end() ? 0xFF : found->second;
  return EFI_SUCCESS;
}

// A drive: where Disk Info says it is, and its model.
struct DRIVE {
  // Has to stay the first member: the two callbacks receive a pointer to Disk and cast it straight
  // back to the DRIVE around it.
  EFI_DISK_INFO_PROTOCOL Disk;
  UINT32 Channel;
  UINT32 Device;
  UINT16 Identify[kIdentifyWords];
};

EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL* self, UINT32* channel, UINT32* device) {
  const auto* drive = reinterpret_cast<DRIVE*>(self);
  *channel = drive->Channel;
  *device = drive->Device;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Identify(EFI_DISK_INFO_PROTOCOL* self, void* data, UINT32* size) {
  const auto* drive = reinterpret_cast<DRIVE*>(self);
  // The size goes both ways: the caller's capacity on entry, the bytes written on return.
  if (*size < sizeof(drive->Identify)) return EFI_BUFFER_TOO_SMALL;
  std::memcpy(data, drive->Identify, sizeof(drive->Identify));
  *size = sizeof(drive->Identify);
  return EFI_SUCCESS;
}

#pragma pack(push, 1)
// Packed because a device path is walked by the length in each node header. The PCI node takes 6
// bytes, so ControllerNumber sits at offset 10, where natural alignment would move it to 12.
struct DRIVE_PATH {
  PCI_DEVICE_PATH Pci;
  EFI_DEVICE_PATH_PROTOCOL Controller;  // one per drive, so that no two paths are alike
  UINT32 ControllerNumber;
  EFI_DEVICE_PATH_PROTOCOL End;
};
#pragma pack(pop)

class StorageScan : public ::testing::Test {
 protected:
  StorageScan() {
    // The newest generation, desktop package.
    platform_.Hardware().SetCpuid(0x80000001, 0, {0x00810F10, 2u << 28, 0, 0});
    bridge_.Pci.Read = ConfigRead;
    Install(&EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID, &bridge_);
    // The chipset's controller at 0:8.2 bridges to bus 3, whose function 0 is in AHCI mode.
    gConfig[EfiPciAddress(0, 8, 2, 0x19)] = 3;
    gConfig[EfiPciAddress(3, 0, 0, 0x0A)] = 0x06;
  }
  ~StorageScan() override { gConfig.clear(); }

  static void Install(const EFI_GUID* guid, void* interface) {
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(gBS->InstallProtocolInterface(&handle, guid, EFI_NATIVE_INTERFACE, interface), EFI_SUCCESS);
  }
  void AddDrive(UINT8 device, UINT8 function, UINT32 channel, const char* model) {
    // Drives and paths are held by pointer, so their addresses, which the handle database keeps,
    // survive the growth of the vectors.
    auto& drive = drives_.emplace_back(std::make_unique<DRIVE>());
    auto& path = paths_.emplace_back(std::make_unique<DRIVE_PATH>());
    drive->Disk.Identify = Identify;
    drive->Disk.WhichIde = WhichIde;
    drive->Channel = channel;
    for (UINTN i = 0; i < kIdentifyModelWords; ++i) drive->Identify[kIdentifyModel + i] = 0x2020;
    for (UINTN i = 0; model[i]; ++i) {
      UINT16& word = drive->Identify[kIdentifyModel + i / 2];
      // ATA strings carry the first character of each pair in the high byte. "Alpha" becomes
      // 0x416C, 0x7068 and 0x6120, the last one keeping a padding space from the loop above.
      word = static_cast<UINT16>(i % 2 ? (word & 0xFF00) | static_cast<UINT8>(model[i])
                                       : (word & 0x00FF) | static_cast<UINT8>(model[i]) << 8);
    }
    // Words 60 and 61 hold the sector count, low word first: 0x3A386000 is 976,773,120 sectors, or
    // 500,107,837,440 bytes.
    drive->Identify[60] = 0x6000, drive->Identify[61] = 0x3A38;  // 500.1 GB at 512 bytes a sector
    path->Pci = {{DevicePathType::Hardware, HardwareSubType::Pci, {sizeof(PCI_DEVICE_PATH), 0}}, function, device};
    path->Controller = {DevicePathType::Hardware, 0x05, {8, 0}};
    path->ControllerNumber = static_cast<UINT32>(paths_.size());
    path->End = {DevicePathType::End, EndSubType::Entire, {4, 0}};
    EFI_HANDLE handle = nullptr;
    // Both interfaces go on one new handle, which ties the drive's Disk Info to the path that
    // names its controller.
    ASSERT_EQ(gBS->InstallMultipleProtocolInterfaces(&handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, path.get(),
                                                     &EFI_DISK_INFO_PROTOCOL_GUID, &drive->Disk, nullptr),
              EFI_SUCCESS);
  }
  static std::u16string Port(UINT8 index) {
    UINT64 address = 0;
    BoardGetStorageDeviceText(index, &address);
    return reinterpret_cast<const CHAR16*>(address);
  }

  Platform platform_;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL bridge_ = {};
  std::vector<std::unique_ptr<DRIVE>> drives_;
  std::vector<std::unique_ptr<DRIVE_PATH>> paths_;
};

const std::u16string kLabel = u"\x1b[;37;m";
const std::u16string kValue = u"\x1b[;45;m";

TEST_F(StorageScan, ChipsetDrivesLandOnTheirLabelledPorts) {
  AddDrive(8, 2, 4, "Alpha");  // channel 4: the first port
  AddDrive(8, 2, 1, "Beta");   // channel 1 with the straps clear: the M.2 socket
  AddDrive(8, 2, 9, "Gamma");  // past the board's channels: skipped
  AddDrive(7, 1, 0, "Delta");  // another controller: not a board port
  BoardBuildStoragePortList();
  EXPECT_EQ(Port(0), kLabel + u"SATA6G_1: " + kValue + u"Alpha (500.1GB)");
  EXPECT_EQ(Port(6), kLabel + u"M.2: " + kValue + u"Beta (500.1GB)");
  // Slots count from 0 and labels from 1, so port 1 is expected as SATA6G_2.
  for (UINT8 port : {1, 2, 3, 4, 5})
    EXPECT_EQ(Port(port), kLabel + u"SATA6G_" + char16_t(u'1' + port) + u": " + kValue + u"N/A");
}

TEST_F(StorageScan, StrapsRouteTheM2ChannelToItsSataPort) {
  platform_.Hardware().SetMmio32(0xFED81618, 0x00010000);  // bit 0 of the strap byte at 0xFED8161A
  AddDrive(8, 2, 1, "Beta");
  BoardBuildStoragePortList();
  EXPECT_EQ(Port(5), kLabel + u"SATA6G_6: " + kValue + u"Beta (500.1GB)");
  EXPECT_EQ(Port(6), kLabel + u"M.2: " + kValue + u"N/A");
}

TEST_F(StorageScan, AnUnknownProcessorControllerStopsTheScan) {
  STORAGE_PORT_INFO_RECORD record = {};
  record.BridgeIndex = 0;
  const UINT32 unknown = 0x12345678;
  std::memcpy(record.ControllerId, &unknown, sizeof(unknown));
  // The interface points at the local record, so the later changes to it reach the next scan
  // without a new installation.
  STORAGE_PORT_INFO_PROTOCOL info = {{}, &record};
  Install(&STORAGE_PORT_INFO_PROTOCOL_GUID, &info);
  AddDrive(8, 2, 4, "Alpha");
  AddDrive(1, 2, 0, "Cpu");    // the processor's controller, of a kind the board does not know
  // Channel 0 belongs to SATA6G_5, so N/A in slot 4 proves that the scan ended before this drive.
  AddDrive(8, 2, 0, "Later");  // never looked at
  BoardBuildStoragePortList();
  EXPECT_EQ(Port(0), kLabel + u"SATA6G_1: " + kValue + u"Alpha (500.1GB)");
  EXPECT_EQ(Port(4), kLabel + u"SATA6G_5: " + kValue + u"N/A");

  // A known controller behind a bridge index past the table is skipped, and the scan goes on.
  const UINT32 known = 0x43B01022;
  std::memcpy(record.ControllerId, &known, sizeof(known));
  record.BridgeIndex = 12;
  BoardBuildStoragePortList();
  EXPECT_EQ(Port(4), kLabel + u"SATA6G_5: " + kValue + u"Later (500.1GB)");

  // Behind bridge 0 (0:2.1, secondary bus 5) in AHCI mode: channel 0 is the first port.
  record.BridgeIndex = 0;
  gConfig[EfiPciAddress(0, 2, 1, 0x19)] = 5;
  gConfig[EfiPciAddress(5, 0, 1, 0x0A)] = 0x06;
  BoardBuildStoragePortList();
  // Alpha still claims this slot through channel 4, and the Cpu drive's text is expected to
  // replace it.
  EXPECT_EQ(Port(0), kLabel + u"SATA6G_1: " + kValue + u"Cpu (500.1GB)");
}

TEST_F(StorageScan, AnotherProcessorDescribesNothing) {
  // Just the processor signature differs from the fixture's, with extended family 6 in place of 8.
  // The package bits are the same, so the family alone leaves Alpha unlisted.
  platform_.Hardware().SetCpuid(0x80000001, 0, {0x00600F20, 2u << 28, 0, 0});
  AddDrive(8, 2, 4, "Alpha");
  BoardBuildStoragePortList();
  EXPECT_EQ(Port(0), kLabel + u"SATA6G_1: " + kValue + u"N/A");
}

}  // namespace
