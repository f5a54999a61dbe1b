#include "boot/launch/boot_launch.h"
#include "core/support/device_path.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/disk_io.h"
#include "uefi/protocol/simple_file_system.h"
#include "uefi/protocol/usb_io.h"

namespace {

constexpr UINT16 kAnyId = 0xFFFF;
constexpr UINT8 kAnyClass = 0xFF;

bool IsUsbNode(const EFI_DEVICE_PATH_PROTOCOL* node, UINT8 subType, UINTN minimum) {
  return node->Type == DevicePathType::Messaging && node->SubType == subType && DevicePathNodeLength(node) >= minimum;
}

bool ClassMatches(const USB_CLASS_DEVICE_PATH& node, const EFI_USB_DEVICE_DESCRIPTOR& device) {
  return (node.VendorId == kAnyId || node.VendorId == device.IdVendor) &&
         (node.ProductId == kAnyId || node.ProductId == device.IdProduct) &&
         (node.DeviceClass == kAnyClass || node.DeviceClass == device.DeviceClass) &&
         (node.DeviceSubClass == kAnyClass || node.DeviceSubClass == device.DeviceSubClass) &&
         (node.DeviceProtocol == kAnyClass || node.DeviceProtocol == device.DeviceProtocol);
}

// The device's serial number text in its first language; null when it has none.
CHAR16* SerialNumber(EFI_USB_IO_PROTOCOL* usb, const EFI_USB_DEVICE_DESCRIPTOR& device) {
  if (device.StrSerialNumber == 0) return nullptr;
  UINT16* languages = nullptr;
  UINT16 tableSize = 0;
  if (EFI_ERROR(usb->UsbGetSupportedLanguages(usb, &languages, &tableSize)) || !languages || tableSize < sizeof(UINT16))
    return nullptr;
  CHAR16* serial = nullptr;
  if (EFI_ERROR(usb->UsbGetStringDescriptor(usb, languages[0], device.StrSerialNumber, &serial))) return nullptr;
  return serial;
}

// A node without serial text matches only a device without one, and the reverse.
bool WwidMatches(const EFI_DEVICE_PATH_PROTOCOL* node, EFI_USB_IO_PROTOCOL* usb,
                 const EFI_USB_DEVICE_DESCRIPTOR& device) {
  USB_WWID_DEVICE_PATH wwid;
  __builtin_memcpy(&wwid, node, sizeof(wwid));
  if (wwid.VendorId != device.IdVendor || wwid.ProductId != device.IdProduct) return false;
  const UINTN serialUnits = (DevicePathNodeLength(node) - sizeof(wwid)) / sizeof(CHAR16);
  const auto* nodeSerial = reinterpret_cast<const UINT8*>(node) + sizeof(wwid);
  const PoolPtr<CHAR16> serial(SerialNumber(usb, device));
  if (serialUnits == 0 || !serial) return serialUnits == 0 && !serial;
  UINTN length = 0;
  while (serial.Get()[length]) ++length;
  return length == serialUnits && __builtin_memcmp(serial.Get(), nodeSerial, length * sizeof(CHAR16)) == 0;
}

bool DeviceMatches(const EFI_DEVICE_PATH_PROTOCOL* node, EFI_USB_IO_PROTOCOL* usb) {
  EFI_USB_DEVICE_DESCRIPTOR device{};
  if (EFI_ERROR(usb->UsbGetDeviceDescriptor(usb, &device))) return false;
  if (node->SubType == MessagingSubType::UsbClass) {
    USB_CLASS_DEVICE_PATH usbClass;
    __builtin_memcpy(&usbClass, node, sizeof(usbClass));
    return ClassMatches(usbClass, device);
  }
  return WwidMatches(node, usb, device);
}

// Whether the removable-media file loads from this file system. The probe's image is unloaded:
// it is loaded again, properly, by the launch.
bool RemovableMediaFileLoads(EFI_HANDLE fileSystem) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(fileSystem, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, &interface))) return false;
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> file(FileDevicePathBuild(fileSystem, kRemovableMediaBootFile));
  if (!file) return false;
  EFI_HANDLE image = nullptr;
  if (EFI_ERROR(gBS->LoadImage(TRUE, gImageHandle, file.Get(), nullptr, 0, &image))) return false;
  gBS->UnloadImage(image);
  return true;
}

// The file systems on the disks of a USB device are the controllers of those who opened its
// Disk I/O.
EFI_HANDLE FileSystemOfUsbDevice(EFI_HANDLE device) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->OpenProtocolInformation(device, &EFI_DISK_IO_PROTOCOL_GUID, &entries, &count))) return nullptr;
  EFI_HANDLE found = nullptr;
  for (UINTN i = 0; i < count && !found; ++i) {
    if (entries[i].ControllerHandle && RemovableMediaFileLoads(entries[i].ControllerHandle))
      found = entries[i].ControllerHandle;
  }
  gBS->FreePool(entries);
  return found;
}

}  // namespace

EFI_HANDLE FindUsbRemovableFileSystem(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (!IsUsbNode(path, MessagingSubType::UsbClass, sizeof(USB_CLASS_DEVICE_PATH)) &&
      !IsUsbNode(path, MessagingSubType::UsbWwid, sizeof(USB_WWID_DEVICE_PATH)))
    return nullptr;
  EFI_HANDLE* handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_USB_IO_PROTOCOL_GUID, nullptr, &count, &handles)))
    return nullptr;
  EFI_HANDLE found = nullptr;
  for (UINTN i = 0; i < count && !found; ++i) {
    void* usb = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_USB_IO_PROTOCOL_GUID, &usb)) ||
        !DeviceMatches(path, static_cast<EFI_USB_IO_PROTOCOL*>(usb)))
      continue;
    found = FileSystemOfUsbDevice(handles[i]);
  }
  gBS->FreePool(handles);
  return found;
}
