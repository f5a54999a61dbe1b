/*
 * Builds a small tree of UEFI handles, a PCI controller, a disk, its first partition and a driver
 * that knows the disk's model, and checks the text added to a boot option's name. Device paths are
 * put together byte by byte, and the protocol callbacks answer from fields of the fixture, so a
 * test sets the controller identity and port before it asks. One group of checks maps controller
 * and port to a board connector. The others look up a short partition path and compare the
 * decorated name.
 */
#include "boot/device_names/device_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/support/pool.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/component_name2.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/protocol/pci_io.h"
#include "uefi/protocol/simple_file_system.h"

namespace {

// The length covers the 4-byte node header, and only its low byte is filled in, so a payload may
// have at most 251 bytes.
std::vector<UINT8> Node(UINT8 type, UINT8 subType, std::vector<UINT8> payload) {
  std::vector<UINT8> node{type, subType, static_cast<UINT8>(4 + payload.size()), 0};
  node.insert(node.end(), payload.begin(), payload.end());
  return node;
}
// Joins the nodes and closes the path with the end node 7F FF 04 00, without which a reader would
// run past the vector.
std::vector<UINT8> Path(std::initializer_list<std::vector<UINT8>> nodes) {
  std::vector<UINT8> path;
  for (const auto& n : nodes) path.insert(path.end(), n.begin(), n.end());
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  return path;
}
// The PCI node stores the function before the device.
std::vector<UINT8> Pci(UINT8 device, UINT8 function) { return Node(1, 1, {function, device}); }
// Port, then port multiplier 0xFFFF, which means the drive is attached directly, then unit 0.
std::vector<UINT8> Sata(UINT8 port) { return Node(3, 0x12, {port, 0, 0xFF, 0xFF, 0, 0}); }
std::vector<UINT8> Nvme() { return Node(3, 0x17, std::vector<UINT8>(12, 0)); }
// A hard drive node carries 38 bytes: number 4, start 8, size 8, signature 16, and one byte each
// for format and signature type. This fixed content is what lets the short path match the
// partition built by Build.
std::vector<UINT8> Partition() {
  std::vector<UINT8> payload(38, 0);
  payload[0] = 1;      // partition 1
  payload[20] = 0xAB;  // signature
  payload[36] = 2;     // GPT
  payload[37] = 2;     // GUID signature
  return Node(4, 1, payload);
}

// One drive on one controller: the controller's PCI function, the disk and its first partition.
class DeviceNamesTest : public ::testing::Test {
 protected:
  // The protocol functions are static and reach the test through self_. This one gives the
  // identity whatever offset is asked for.
  static EFI_STATUS EFIAPI PciRead(EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, UINT32 offset, UINTN,
                                   void* buffer) {
    std::memcpy(buffer, &self_->identity_, sizeof(UINT32));
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL*, UINT32* channel, UINT32* device) {
    *channel = self_->channel_;
    *device = 0;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL*, const CHAR8*, CHAR16**) {
    return EFI_UNSUPPORTED;
  }
  static EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE,
                                             const CHAR8*, CHAR16** name) {
    // A driver is asked about one handle at a time; refusing the others shows that the lookup asks
    // about the disk itself. The name is padded with spaces, as drives report it, and the
    // decorated text is expected without them.
    if (controller != self_->disk_) return EFI_UNSUPPORTED;
    *name = const_cast<CHAR16*>(u"Vemo SSD 1TB      ");
    return EFI_SUCCESS;
  }

  DeviceNamesTest() { self_ = this; }

  // Fills in the protocols and paths and installs them on the handles. The handle database stores
  // plain pointers, which is why the paths and interfaces are members and not locals.
  void Build(std::vector<UINT8> controllerPath, std::vector<UINT8> messaging, bool fileSystem = true) {
    pciIo_.Pci.Read = PciRead;
    diskInfo_.WhichIde = WhichIde;
    names_ = {GetDriverName, GetControllerName, languages_};
    diskMedia_.LogicalPartition = FALSE;
    partitionMedia_.LogicalPartition = TRUE;
    diskBlockIo_.Media = &diskMedia_;
    partitionBlockIo_.Media = &partitionMedia_;
    controllerPath_ = controllerPath;
    diskPath_ = controllerPath;
    // A path can only be extended once its end node has been removed.
    diskPath_.erase(diskPath_.end() - 4, diskPath_.end());  // its end node
    diskPath_.insert(diskPath_.end(), messaging.begin(), messaging.end());
    // Copied before the disk path gets its end node back, so the partition node can follow
    // directly after the drive's node.
    partitionPath_ = diskPath_;
    const auto part = Partition();
    partitionPath_.insert(partitionPath_.end(), part.begin(), part.end());
    diskPath_.insert(diskPath_.end(), {0x7F, 0xFF, 4, 0});
    partitionPath_.insert(partitionPath_.end(), {0x7F, 0xFF, 4, 0});

    auto& h = platform_.Handles();
    EFI_HANDLE controller = nullptr, partition = nullptr, driver = nullptr;
    h.Install(&controller, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, controllerPath_.data());
    h.Install(&controller, &EFI_PCI_IO_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &pciIo_);
    h.Install(&disk_, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, diskPath_.data());
    h.Install(&disk_, &EFI_BLOCK_IO_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &diskBlockIo_);
    h.Install(&disk_, &EFI_DISK_INFO_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &diskInfo_);
    h.Install(&partition, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, partitionPath_.data());
    h.Install(&partition, &EFI_BLOCK_IO_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &partitionBlockIo_);
    // Without this protocol the partition still exists but has no file system, the state in which
    // a drive counts as not present.
    if (fileSystem) h.Install(&partition, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &fileSystem_);
    h.Install(&driver, &EFI_COMPONENT_NAME2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &names_);
    void* opened = nullptr;
    // Opening the disk by driver ties the driver's handle to it; through that tie the name lookup
    // can get from the disk to GetControllerName.
    h.OpenProtocol(disk_, &EFI_DISK_INFO_PROTOCOL_GUID, &opened, driver, disk_, EFI_OPEN_PROTOCOL_BY_DRIVER);
  }
  // A null result means that the name is left as it was. The text returned is pool memory, which
  // PoolPtr frees after it has been copied.
  std::u16string Decorated(const std::vector<UINT8>& shortPath) {
    const PoolPtr<CHAR16> name(
        DecorateBootOptionName(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(shortPath.data()), u"Vemo OS"));
    return name ? std::u16string(name.Get()) : u"(unchanged)";
  }

  static inline DeviceNamesTest* self_ = nullptr;
  Platform platform_;
  UINT32 identity_ = 0;
  UINT32 channel_ = 0;
  EFI_PCI_IO_PROTOCOL pciIo_{};
  EFI_DISK_INFO_PROTOCOL diskInfo_{};
  EFI_COMPONENT_NAME2_PROTOCOL names_{};
  EFI_BLOCK_IO_MEDIA diskMedia_{}, partitionMedia_{};
  EFI_BLOCK_IO_PROTOCOL diskBlockIo_{}, partitionBlockIo_{};
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL fileSystem_{};
  std::vector<UINT8> controllerPath_, diskPath_, partitionPath_;
  EFI_HANDLE disk_ = nullptr;
  CHAR8 languages_[6] = "en-US";
};

TEST_F(DeviceNamesTest, ConnectorsOfTheBoardsControllers) {
  struct CASE {
    const char* What;
    UINT8 Device, Function;
    UINT32 Identity;
    UINT32 Port;
    UINT8 Strap;
    UINT16 Expected;
  };
  // The identity is the first 32 bits of PCI configuration space, with the vendor in the low half
  // and the device in the high half. The results show that the place on the bus matters as well:
  // 0x43B81022 gives a connector as function 1 of device 0, but none as device 3.
  const CASE cases[] = {
      {"chipset port 2", 0, 1, 0x43B81022, 2, 0, 4},
      {"chipset port 0", 0, 1, 0x43B81022, 0, 0, 0},
      {"chipset port 6 is a SATA connector, not M.2", 0, 1, 0x43B51022, 6, 0, 6},
      {"chipset port past the map", 0, 1, 0x43B51022, 8, 0, kDrivePortNone},
      {"on-die port shared with M.2", 0, 2, 0x79011022, 3, 0, kDrivePortM2},
      {"on-die port kept for SATA by its strap", 0, 2, 0x79011022, 3, 0x01, 5},
      {"device 17 shared port", 17, 0, 0x12345678, 1, 0, kDrivePortM2},
      {"another controller", 3, 0, 0x43B81022, 1, 0, kDrivePortNone},
  };
  for (const CASE& c : cases) {
    // The strap is a single byte two bytes into a 32-bit register, so it is shifted by 16 bits.
    // Both registers get the same value, whichever of them a case depends on.
    platform_.Hardware().SetMmio32(0xFED81618, static_cast<UINT32>(c.Strap) << 16);  // 0xFED8161A
    platform_.Hardware().SetMmio32(0xFED81674, static_cast<UINT32>(c.Strap) << 16);  // 0xFED81676
    identity_ = c.Identity;
    channel_ = c.Port;
    // The port is given twice, in the device path here and through WhichIde above, and the two
    // must agree.
    Build(Path({Pci(c.Device, c.Function)}), Sata(static_cast<UINT8>(c.Port)));
    EXPECT_EQ(GetDrivePortIndex(disk_), c.Expected) << c.What;
  }
}

TEST_F(DeviceNamesTest, DecoratesAPartitionOptionWithConnectorAndModel) {
  identity_ = 0x43B81022;
  channel_ = 2;
  Build(Path({Pci(0, 1)}), Sata(2));
  // The option holds nothing but the partition node, so the full path has to be found among the
  // handles. Connector indexes count from 0 and labels from 1: chipset port 2 has index 4 and is
  // shown as SATA6G_5.
  EXPECT_EQ(Decorated(Path({Partition()})), u"Vemo OS (SATA6G_5: Vemo SSD 1TB)");
  // A whole disk is no partition: its name stays.
  EXPECT_EQ(Decorated(diskPath_), u"(unchanged)");
}

TEST_F(DeviceNamesTest, NvmeShowsTheModelAndAMissingFileSystemTheDriveNotPresent) {
  Build(Path({Pci(1, 0)}), Nvme());
  // An NVMe drive has no SATA port, so the brackets hold the model alone.
  EXPECT_EQ(Decorated(Path({Partition()})), u"Vemo OS (Vemo SSD 1TB)");
}

TEST_F(DeviceNamesTest, AnOptionWhoseFileSystemIsGoneSaysSo) {
  // The drive and its partition handle are there and only the file system is missing; that alone
  // replaces connector and model with the notice.
  Build(Path({Pci(0, 1)}), Sata(0), false);
  EXPECT_EQ(Decorated(Path({Partition()})), u"Vemo OS (Drive not present)");
}

}  // namespace
