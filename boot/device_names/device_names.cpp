#include "boot/device_names/device_names.h"

#include <cstring>
#include <iterator>

#include "boot/launch/boot_launch.h"
#include "boot/options/boot_options.h"
#include "core/support/device_path.h"
#include "core/support/format.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/protocol/pci_io.h"
#include "uefi/protocol/simple_file_system.h"

namespace {

// The ports of this board family's controllers.
constexpr UINT16 kIdePortMap[] = {0, 1, 2, 3, 4, 5};                  // by channel + 2 x device
constexpr UINT8 kChipsetSataConnectors[] = {1, 2, 5, 6, 3, 4, 7, 8};  // by SATA port
constexpr UINT8 kOnDieSataConnectors[] = {5, 6, 5, 6, 1, 1, 1, 1};
constexpr UINT32 kChipsetSataIds[] = {0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022, 0x43C81022};
constexpr UINT32 kChipsetStorageIds[] = {0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022, 0x43C81022, 0x43BD1022};
constexpr UINT16 kOnDieSataDeviceIds[] = {0x7901, 0x7904};
constexpr UINT64 kDevice17Strap = 0xFED81676;
constexpr UINT64 kDevice0Strap = 0xFED8161A;
constexpr UINT64 kSharedStrap = 0xFED816D2;
constexpr UINT8 kStrapKeepsSataBits = 0x81;  // either bit: the M.2 connector does not take the port
constexpr UINT64 kPcieConfigBase = 0xF8000000;
constexpr UINT16 kClassSata = 0x0106;
constexpr UINT16 kClassNvm = 0x0108;
constexpr UINT8 kSubTypeNvmeNamespace = 0x17;
constexpr UINT8 kIdeFunctionSecondary = 5;

struct PCI_LOCATION {
  UINT8 Device;
  UINT8 Function;
};

template <typename T>
T* ProtocolOf(EFI_HANDLE handle, const EFI_GUID& guid) {
  void* found = nullptr;
  if (!handle || gBS->HandleProtocol(handle, &guid, &found) != EFI_SUCCESS) return nullptr;
  return static_cast<T*>(found);
}

const EFI_DEVICE_PATH_PROTOCOL* Next(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(node) +
                                                           DevicePathNodeLength(node));
}

bool IsPartition(EFI_HANDLE handle) {
  const auto* blockIo = ProtocolOf<EFI_BLOCK_IO_PROTOCOL>(handle, EFI_BLOCK_IO_PROTOCOL_GUID);
  return blockIo && blockIo->Media && blockIo->Media->LogicalPartition;
}

EFI_HANDLE LocateOn(const EFI_GUID& protocol, const EFI_DEVICE_PATH_PROTOCOL* path, bool whole = false) {
  auto* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
  EFI_HANDLE handle = nullptr;
  if (gBS->LocateDevicePath(&protocol, &remaining, &handle) != EFI_SUCCESS) return nullptr;
  if (whole && !IsDevicePathEnd(remaining)) return nullptr;
  return handle;
}

// A copy of the path without its last node; null when nothing is left.
EFI_DEVICE_PATH_PROTOCOL* WithoutLastNode(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const EFI_DEVICE_PATH_PROTOCOL* last = nullptr;
  for (const auto* node = path; !IsDevicePathEnd(node); node = Next(node)) last = node;
  if (!last || last == path) return nullptr;
  const UINTN keep = static_cast<UINTN>(reinterpret_cast<const UINT8*>(last) - reinterpret_cast<const UINT8*>(path));
  auto* copy = static_cast<UINT8*>(PoolAlloc(keep + kDevicePathEndLength));
  if (!copy) return nullptr;
  std::memcpy(copy, path, keep);
  const EFI_DEVICE_PATH_PROTOCOL end{DevicePathType::End, EndSubType::Entire, {kDevicePathEndLength, 0}};
  std::memcpy(copy + keep, &end, sizeof(end));
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(copy);
}

bool Contains(std::span<const UINT32> ids, UINT32 id) {
  for (const UINT32 each : ids) {
    if (each == id) return true;
  }
  return false;
}

void TrimTrailingBlanks(CHAR16* text) {
  UINTN length = WideStrLen(text);
  while (length && text[length - 1] == u' ') text[--length] = 0;
}

// The SATA connector of a port of one of the board's SATA controllers.
UINT16 SataConnector(PCI_LOCATION pci, UINT32 identity, UINT32 channel) {
  if (channel >= std::size(kChipsetSataConnectors)) return kDrivePortNone;
  if (pci.Device == 0 && pci.Function == 1 && Contains(kChipsetSataIds, identity))
    return kChipsetSataConnectors[channel] - 1;
  const UINT16 deviceId = static_cast<UINT16>(identity >> 16);
  const bool onDie = pci.Device == 0 && (pci.Function == 2 || pci.Function == 0) &&
                     (deviceId == kOnDieSataDeviceIds[0] || deviceId == kOnDieSataDeviceIds[1]);
  if (!(pci.Device == 17 && pci.Function == 0) && !onDie) return kDrivePortNone;
  const UINT8 strap = MmioRead8(pci.Device == 17 ? kDevice17Strap : kDevice0Strap);
  const UINT32 sharedPort = pci.Device == 17 ? 1 : pci.Function == 2 ? 3 : 1;
  if (!(strap & kStrapKeepsSataBits) && channel == sharedPort && !(MmioRead8(kSharedStrap) & kStrapKeepsSataBits))
    return kDrivePortM2;
  return kOnDieSataConnectors[channel] - 1;
}

// Decorated options, so that a name is decorated once even when setup is entered again.
struct DECORATED {
  UINT16 OptionNumber;
  const CHAR16* Name;
};
DECORATED* gDecorated = nullptr;
UINTN gDecoratedCount = 0;

bool AlreadyDecorated(const BOOT_OPTION& option) {
  for (UINTN i = 0; i < gDecoratedCount; ++i) {
    if (gDecorated[i].OptionNumber == option.OptionNumber && gDecorated[i].Name == option.Description) return true;
  }
  return false;
}

void RememberDecorated(const BOOT_OPTION& option) {
  auto* grown = static_cast<DECORATED*>(
      MemReallocate(gDecorated, gDecoratedCount * sizeof(DECORATED), (gDecoratedCount + 1) * sizeof(DECORATED)));
  if (!grown) return;
  gDecorated = grown;
  gDecorated[gDecoratedCount++] = {option.OptionNumber, option.Description};
}

bool IsShortHardDrivePath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  return path && path->Type == DevicePathType::Media && path->SubType == MediaSubType::HardDrive &&
         DevicePathNodeLength(path) >= sizeof(HARDDRIVE_DEVICE_PATH);
}

}  // namespace

UINTN DecorateBootOptionNames() {
  for (UINTN i = 0; i < gBootOptionTable.Count; ++i) {
    BOOT_OPTION& option = gBootOptionTable.Options[i];
    if (!IsShortHardDrivePath(option.FilePath) || AlreadyDecorated(option)) continue;
    CHAR16* name = DecorateBootOptionName(option.FilePath, option.Description);
    if (!name) continue;
    FreePool(option.Description);
    option.Description = name;
    RememberDecorated(option);
  }
  return 0;
}

CHAR16* DecorateBootOptionName(const EFI_DEVICE_PATH_PROTOCOL* devicePath, const CHAR16* name) {
  // Only a short partition path names a drive; a whole-disk or file path keeps its name.
  if (!name || !IsShortHardDrivePath(devicePath)) return nullptr;
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> full(ExpandHardDrivePath(devicePath));
  const UINTN size = (WideStrLen(name) + kDriveModelCharacters + 32) * sizeof(CHAR16);
  if (!full || !LocateOn(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, full.Get())) {
    auto* text = static_cast<CHAR16*>(PoolAllocZeroed(size));
    if (text) WideSPrint(text, size, u"%s (Drive not present)", name);
    return text;
  }
  const EFI_HANDLE partition = LocateOn(EFI_BLOCK_IO_PROTOCOL_GUID, full.Get());
  if (!partition) return nullptr;
  const EFI_HANDLE disk = FindWholeDiskHandle(partition);
  if (disk == partition) return nullptr;
  CHAR16 model[kDriveModelCharacters] = {};
  const UINTN modelLength = GetDriveModelName(disk, model);
  const UINT16 port = GetDrivePortIndex(disk);
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(size));
  if (!text) return nullptr;
  if (port == kDrivePortNone) {
    if (modelLength)
      WideSPrint(text, size, u"%s (%s)", name, model);
    else
      WideSPrint(text, size, u"%s", name);
  } else if (port == kDrivePortM2) {
    WideSPrint(text, size, u"%s (%s%s)", name, u"M.2: ", model);
  } else {
    WideSPrint(text, size, u"%s (SATA6G_%d: %s)", name, port + 1, model);
  }
  return text;
}

EFI_HANDLE FindWholeDiskHandle(EFI_HANDLE handle) {
  if (!IsPartition(handle)) return handle;
  const auto* path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(handle, EFI_DEVICE_PATH_PROTOCOL_GUID);
  if (!path) return handle;
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> shorter(WithoutLastNode(path));
  while (shorter) {
    const EFI_HANDLE found = LocateOn(EFI_BLOCK_IO_PROTOCOL_GUID, shorter.Get(), true);
    if (!found) break;
    if (!IsPartition(found)) return found;
    shorter.Reset(WithoutLastNode(shorter.Get()));
  }
  return handle;
}

UINTN GetDriveModelName(EFI_HANDLE handle, CHAR16* text) {
  const EFI_HANDLE disk = FindWholeDiskHandle(handle);
  text[0] = 0;
  CHAR16* name = nullptr;
  if (!GetControllerName(disk, nullptr, &name, nullptr) || !name) {
    // Ask the drivers of the handles above the disk for the disk as their child.
    const auto* path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(disk, EFI_DEVICE_PATH_PROTOCOL_GUID);
    PoolPtr<EFI_DEVICE_PATH_PROTOCOL> shorter(path ? WithoutLastNode(path) : nullptr);
    while (shorter && !name) {
      const EFI_HANDLE parent = LocateOn(EFI_DEVICE_PATH_PROTOCOL_GUID, shorter.Get());
      bool forChild = false;
      if (parent && (!GetControllerName(parent, disk, &name, &forChild) || !forChild)) name = nullptr;
      shorter.Reset(WithoutLastNode(shorter.Get()));
    }
  }
  if (!name) return 0;
  WideFormat(text, kDriveModelCharacters, u"%s", name);
  TrimTrailingBlanks(text);
  return WideStrLen(text);
}

UINT16 GetDrivePortIndex(EFI_HANDLE disk) {
  const auto* path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(disk, EFI_DEVICE_PATH_PROTOCOL_GUID);
  auto* diskInfo = ProtocolOf<EFI_DISK_INFO_PROTOCOL>(disk, EFI_DISK_INFO_PROTOCOL_GUID);
  if (!path || !diskInfo) return kDrivePortNone;
  const PCI_DEVICE_PATH* pci = nullptr;
  const EFI_DEVICE_PATH_PROTOCOL* messaging = nullptr;
  for (const auto* node = path; !IsDevicePathEnd(node); node = Next(node)) {
    if (DevicePathNodeLength(node) < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return kDrivePortNone;
    if (node->Type == DevicePathType::Hardware && node->SubType == HardwareSubType::Pci &&
        DevicePathNodeLength(node) >= sizeof(PCI_DEVICE_PATH))
      pci = reinterpret_cast<const PCI_DEVICE_PATH*>(node);
    if (node->Type == DevicePathType::Messaging) messaging = node;
  }
  UINT32 channel = 0, device = 0;
  if (!pci || !messaging || diskInfo->WhichIde(diskInfo, &channel, &device) != EFI_SUCCESS) return kDrivePortNone;
  if (messaging->SubType == kSubTypeNvmeNamespace) return kDrivePortNone;
  const PCI_LOCATION location{pci->Device, pci->Function};
  if (messaging->SubType == MessagingSubType::Atapi) {
    const UINT32 index = channel + 2 * (device + (location.Function == kIdeFunctionSecondary ? 2 : 0));
    return index < std::size(kIdePortMap) ? kIdePortMap[index] : kDrivePortNone;
  }
  // The controller is the PCI function on the disk's path.
  auto* pciIo = ProtocolOf<EFI_PCI_IO_PROTOCOL>(LocateOn(EFI_PCI_IO_PROTOCOL_GUID, path), EFI_PCI_IO_PROTOCOL_GUID);
  UINT32 identity = 0;
  if (!pciIo || pciIo->Pci.Read(pciIo, EfiPciIoWidthUint32, 0, 1, &identity) != EFI_SUCCESS) return kDrivePortNone;
  return SataConnector(location, identity, channel);
}

bool ProbeStorageController(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  auto* pciIo =
      ProtocolOf<EFI_PCI_IO_PROTOCOL>(LocateOn(EFI_PCI_IO_PROTOCOL_GUID, devicePath), EFI_PCI_IO_PROTOCOL_GUID);
  UINTN segment = 0, bus = 0, device = 0, function = 0;
  if (!pciIo || pciIo->GetLocation(pciIo, &segment, &bus, &device, &function) != EFI_SUCCESS) return false;
  const UINT64 config = kPcieConfigBase + ((bus * 32 + device) * 8 + function) * 4096;
  const UINT32 identity = MmioRead32(config);
  const UINT16 classWord = MmioRead16(config + 0x0A);
  if (device == 0 && function == 1 && Contains(kChipsetStorageIds, identity)) return false;
  return classWord == kClassSata || classWord == kClassNvm;
}
