// Which board port each drive is on: the drives with a Disk Info protocol behind the chipset's
// or the processor's own storage controller, mapped to the ports the board labels.
#include <cstring>

#include "boot/device_names/device_names.h"
#include "gui/pages/board_info/storage_ports.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/device_path.h"
#include "uefi/platform/storage_port_info.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/protocol/pci_root_bridge_io.h"

namespace {

constexpr UINT32 kExtendedSignatureLeaf = 0x80000001;
constexpr UINT32 kSignatureMask = 0x0FFF0F00;
constexpr UINT32 kPackageShift = 28;
constexpr UINT32 kDesktopPackage = 2;

enum Generation : UINT8 { kGenerationNone, kGeneration66, kGeneration80, kGeneration81 };

struct PCI_FUNCTION {
  UINT8 Device;
  UINT8 Function;
};

struct CONTROLLER_ROW {
  UINT32 Signature;
  Generation Kind;
  PCI_FUNCTION Chipset;
  PCI_FUNCTION Processor;
};
constexpr CONTROLLER_ROW kControllers[] = {
    {0x660F00, kGeneration66, {0x11, 0}, {2, 4}},
    {0x800F00, kGeneration80, {8, 1}, {1, 3}},
    {0x810F00, kGeneration81, {8, 2}, {1, 2}},
};

// Controllers on the processor side that this list knows how to read.
constexpr UINT32 kProcessorControllerIds[] = {0x43B01022, 0x43B11022, 0x43B21022, 0x43B31022, 0x43C61022};
// Configuration offsets of the processor's bridges, by the storage driver's bridge index.
constexpr UINT32 kBridgeOffsets[] = {0x11000, 0x12000, 0x13000, 0x14000, 0x15000, 0x9000,
                                     0xA000,  0xB000,  0xC000,  0xD000,  0xE000,  0xF000};

constexpr UINT8 kRegSubClass = 0x0A;
constexpr UINT8 kRegSecondaryBus = 0x19;
constexpr UINT8 kSubClassIde = 0x01;

// Straps of the chipset that tell whether its last SATA port is routed to the M.2 socket.
constexpr UINT64 kStrap66 = 0xFED81676;
constexpr UINT64 kStrapOthers = 0xFED8161A;
constexpr UINT64 kStrapShared = 0xFED816D2;
constexpr UINT8 kStrapBits = 0x81;
constexpr UINT8 kM2Port = 6;

constexpr UINT8 kProcessorChannelPorts[] = {1, 2, 5, 6, 3, 4, 7, 8};
constexpr UINT8 kChipsetPorts[] = {5, 6, 5, 6, 1, 1, 1, 1};
constexpr UINTN kMaxPathNodes = 64;

struct SCAN {
  const CONTROLLER_ROW* Row = nullptr;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* Pci = nullptr;
};

const CONTROLLER_ROW* IdentifyProcessor() {
  const CPUID_RESULT id = Cpuid(kExtendedSignatureLeaf);
  if ((id.Ebx >> kPackageShift) != kDesktopPackage) return nullptr;
  for (const CONTROLLER_ROW& row : kControllers)
    if (row.Signature == (id.Eax & kSignatureMask)) return &row;
  return nullptr;
}

UINT8 ConfigByte(const SCAN& scan, UINT8 bus, UINT8 device, UINT8 function, UINT8 reg) {
  UINT8 value = 0xFF;
  scan.Pci->Pci.Read(scan.Pci, EfiPciWidthUint8, EfiPciAddress(bus, device, function, reg), 1, &value);
  return value;
}

// The first PCI node of a device path, within a bounded walk of well-formed nodes.
bool FirstPciNode(const EFI_DEVICE_PATH_PROTOCOL* node, PCI_FUNCTION* pci) {
  for (UINTN i = 0; node && i < kMaxPathNodes && !IsDevicePathEnd(node); ++i) {
    const UINT16 length = DevicePathNodeLength(node);
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
    if (node->Type == DevicePathType::Hardware && node->SubType == HardwareSubType::Pci &&
        length >= sizeof(PCI_DEVICE_PATH)) {
      const auto* pciNode = reinterpret_cast<const PCI_DEVICE_PATH*>(node);
      *pci = {pciNode->Device, pciNode->Function};
      return true;
    }
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(node) + length);
  }
  return false;
}

enum class Side : UINT8 { None, Processor, Chipset, Stop };

struct CONTROLLER {
  Side Where = Side::None;
  UINT8 SubClass = 0;
};

// The processor-side controller's mode, read behind the bridge that the storage driver names.
CONTROLLER ProcessorController(const SCAN& scan) {
  void* interface = nullptr;
  if (gBS->LocateProtocol(&STORAGE_PORT_INFO_PROTOCOL_GUID, nullptr, &interface) != EFI_SUCCESS || !interface)
    return {Side::Stop};
  const STORAGE_PORT_INFO_RECORD* record = static_cast<STORAGE_PORT_INFO_PROTOCOL*>(interface)->Record;
  if (!record || record->BridgeIndex == 0xFF) return {Side::Stop};
  UINT32 controllerId = 0;
  std::memcpy(&controllerId, record->ControllerId, sizeof(controllerId));
  bool known = false;
  for (UINT32 id : kProcessorControllerIds) known = known || id == controllerId;
  if (!known) return {Side::Stop};
  if (record->BridgeIndex >= sizeof(kBridgeOffsets) / sizeof(kBridgeOffsets[0])) return {Side::None};
  const UINT32 bridge = kBridgeOffsets[record->BridgeIndex];
  const UINT8 bus = ConfigByte(scan, static_cast<UINT8>(bridge >> 20), static_cast<UINT8>((bridge >> 15) & 0x1F),
                               static_cast<UINT8>((bridge >> 12) & 0x7), kRegSecondaryBus);
  return {Side::Processor, ConfigByte(scan, bus, 0, 1, kRegSubClass)};
}

CONTROLLER ChipsetController(const SCAN& scan, PCI_FUNCTION pci) {
  if (scan.Row->Kind == kGeneration66)
    return {Side::Chipset, ConfigByte(scan, 0, pci.Device, pci.Function, kRegSubClass)};
  const UINT8 bus = ConfigByte(scan, 0, pci.Device, pci.Function, kRegSecondaryBus);
  return {Side::Chipset, ConfigByte(scan, bus, 0, scan.Row->Kind == kGeneration80 ? 2 : 0, kRegSubClass)};
}

CONTROLLER ControllerOf(const SCAN& scan, const EFI_DEVICE_PATH_PROTOCOL* path, PCI_FUNCTION pci) {
  const PCI_FUNCTION processor = scan.Row->Processor;
  const PCI_FUNCTION chipset = scan.Row->Chipset;
  if (pci.Device == processor.Device && pci.Function == processor.Function) {
    // A controller of its own (an add-in card's) is not one of the board's ports.
    if (ProbeStorageController(path)) return {Side::None};
    return ProcessorController(scan);
  }
  if (pci.Device == chipset.Device && pci.Function == chipset.Function) return ChipsetController(scan, pci);
  return {Side::None};
}

bool M2Strapped(const SCAN& scan) {
  const UINT8 strap = MmioRead8(scan.Row->Kind == kGeneration66 ? kStrap66 : kStrapOthers);
  const UINT8 shared = MmioRead8(kStrapShared);
  return !(strap & kStrapBits) && !(shared & kStrapBits);
}

// The board port of a drive, or false when its channel is past the board's ports.
bool PortOf(const SCAN& scan, const CONTROLLER& controller, PCI_FUNCTION pci, UINT32 channel, UINT32 device,
            UINT8* port) {
  if (controller.SubClass == kSubClassIde) {
    UINT32 index = device + 2 * channel;
    if (index == 1 || index == 2) index = 3 - index;
    if (pci.Function == 5) index += 4;
    if (index >= kM2Port) return false;
    *port = static_cast<UINT8>(index);
    return true;
  }
  if (channel >= sizeof(kProcessorChannelPorts)) return false;
  if (controller.Where == Side::Processor) {
    *port = static_cast<UINT8>(kProcessorChannelPorts[channel] - 1);
  } else {
    const UINT32 m2Channel = scan.Row->Kind == kGeneration80 ? 3 : 1;
    if (M2Strapped(scan) && channel == m2Channel)
      *port = kM2Port;
    else
      *port = static_cast<UINT8>(kChipsetPorts[channel] - 1);
  }
  return *port <= kM2Port;
}

// Reads the drive's IDENTIFY data; false when it has none of the ATA size.
bool ReadIdentify(EFI_DISK_INFO_PROTOCOL* disk, UINT16 (&identify)[kIdentifyWords]) {
  UINT32 size = sizeof(identify);
  std::memset(identify, 0, sizeof(identify));
  return disk->Identify(disk, identify, &size) == EFI_SUCCESS && size >= sizeof(identify);
}

// One drive; false when the scan has to stop.
bool DescribeDrive(const SCAN& scan, EFI_HANDLE handle) {
  void* pathInterface = nullptr;
  void* diskInterface = nullptr;
  if (gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, &pathInterface) != EFI_SUCCESS ||
      gBS->HandleProtocol(handle, &EFI_DISK_INFO_PROTOCOL_GUID, &diskInterface) != EFI_SUCCESS)
    return true;
  const auto* path = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(pathInterface);
  auto* disk = static_cast<EFI_DISK_INFO_PROTOCOL*>(diskInterface);
  PCI_FUNCTION pci = {};
  if (!FirstPciNode(path, &pci)) return true;
  const CONTROLLER controller = ControllerOf(scan, path, pci);
  if (controller.Where == Side::Stop) return false;
  if (controller.Where == Side::None) return true;
  UINT32 channel = 0;
  UINT32 device = 0;
  UINT8 port = 0;
  UINT16 identify[kIdentifyWords];
  if (disk->WhichIde(disk, &channel, &device) != EFI_SUCCESS ||
      !PortOf(scan, controller, pci, channel, device, &port) || !ReadIdentify(disk, identify))
    return true;
  StoragePortDescribe(port, identify);
  return true;
}

}  // namespace

void StoragePortScan() {
  SCAN scan;
  scan.Row = IdentifyProcessor();
  if (!scan.Row) return;
  void* pci = nullptr;
  if (gBS->LocateProtocol(&EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID, nullptr, &pci) != EFI_SUCCESS) return;
  scan.Pci = static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*>(pci);
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (gBS->LocateHandleBuffer(ByProtocol, &EFI_DISK_INFO_PROTOCOL_GUID, nullptr, &count, &handles) != EFI_SUCCESS)
    return;
  for (UINTN i = 0; i < count && DescribeDrive(scan, handles[i]); ++i) {
  }
  gBS->FreePool(handles);
  DebugPrint(DebugLevel::Info, "board data: %d drives looked at\n", static_cast<INT32>(count));
}
