#include "core/support/device_path.h"

#include <cstring>

#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"

namespace {

const UINT8* BytesOf(const EFI_DEVICE_PATH_PROTOCOL* node) { return reinterpret_cast<const UINT8*>(node); }

bool IsMalformed(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return node->Type == 0 || DevicePathNodeLength(node) < sizeof(EFI_DEVICE_PATH_PROTOCOL);
}

const EFI_DEVICE_PATH_PROTOCOL* NextNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(BytesOf(node) + DevicePathNodeLength(node));
}

// Bytes of the nodes before the end node (or before the first malformed node); 0 for null.
UINTN NodesSize(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (!path) return 0;
  const EFI_DEVICE_PATH_PROTOCOL* node = path;
  while (!IsMalformed(node) && !IsDevicePathEnd(node)) node = NextNode(node);
  return static_cast<UINTN>(BytesOf(node) - BytesOf(path));
}

// A new path made of two runs of nodes and an end node.
EFI_DEVICE_PATH_PROTOCOL* Join(const void* first, UINTN firstSize, const void* second, UINTN secondSize) {
  auto* path = static_cast<UINT8*>(PoolAlloc(firstSize + secondSize + kDevicePathEndLength));
  if (!path) return nullptr;
  if (firstSize) std::memcpy(path, first, firstSize);
  if (secondSize) std::memcpy(path + firstSize, second, secondSize);
  auto* end = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(path + firstSize + secondSize);
  end->Type = DevicePathType::End;
  end->SubType = EndSubType::Entire;
  SetDevicePathNodeLength(end, kDevicePathEndLength);
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
}

// ---- Short text ----

// Old paths mark their end with the type's top bit set as well.
constexpr UINT8 kEndTypeFlagged = DevicePathType::End | 0x80;
constexpr UINT8 kSignatureMbr = 1;
constexpr UINT8 kSignatureGuid = 2;
// One node's text may need more room than the whole text has; one more character tells.
constexpr UINTN kNodeTextSize = kDevicePathTextMax + 2;

// The node as its record, when the node is long enough to hold it.
template <typename NODE>
bool ReadNode(Bytes node, NODE* record) {
  ByteReader in(node);
  *record = in.Read<NODE>();
  return in.Ok();
}

// The path name of a file-path node, bounded by the node even when its NUL is missing.
UINTN FilePathText(Bytes node, CHAR16* out, UINTN size) {
  ByteReader in(node);
  in.Skip(sizeof(EFI_DEVICE_PATH_PROTOCOL));
  UINTN length = 0;
  while (in.Remaining() >= sizeof(CHAR16) && length + 1 < size) {
    const CHAR16 c = in.Read<CHAR16>();
    if (c == 0) break;
    out[length++] = c;
  }
  out[length] = 0;
  return length;
}

UINTN HardDriveText(const HARDDRIVE_DEVICE_PATH& hd, CHAR16* out, UINTN size) {
  const INT32 partition = static_cast<INT32>(hd.PartitionNumber);
  if (hd.SignatureType == kSignatureMbr) {
    UINT32 signature;
    std::memcpy(&signature, hd.Signature, sizeof(signature));
    return WideFormat(out, size, u"HD(Part%d,Sig%08X)", partition, signature);
  }
  if (hd.SignatureType == kSignatureGuid) {
    EFI_GUID signature;
    std::memcpy(&signature, hd.Signature, sizeof(signature));
    return WideFormat(out, size, u"HD(Part%d,Sig%g)", partition, &signature);
  }
  return WideFormat(out, size, u"HD(Part%d,MBRType=%02x,SigType=%02x)", partition, hd.MBRType, hd.SignatureType);
}

// The text of a node of a named kind, or false for any other node, or for one too short for
// its record.
bool NamedNodeText(Bytes node, UINT8 type, UINT8 subType, CHAR16* out, UINTN size, UINTN* length) {
  PCI_DEVICE_PATH pci;
  PCCARD_DEVICE_PATH pcCard;
  VENDOR_DEVICE_PATH vendor;
  ATAPI_DEVICE_PATH atapi;
  SCSI_DEVICE_PATH scsi;
  USB_DEVICE_PATH usb;
  HARDDRIVE_DEVICE_PATH hd;
  CDROM_DEVICE_PATH cdRom;

  switch (type) {
    case DevicePathType::Acpi:
    case DevicePathType::End: *length = 0; return true;
    case kEndTypeFlagged: *length = WideFormat(out, size, u"|"); return true;
    case DevicePathType::Hardware:
      if (subType == HardwareSubType::Pci && ReadNode(node, &pci)) {
        *length = WideFormat(out, size, u"PCI(%X|%X)\\", pci.Device, pci.Function);
        return true;
      }
      if (subType == HardwareSubType::PcCard && ReadNode(node, &pcCard)) {
        *length = WideFormat(out, size, u"Pccard(Socket %x)\\", pcCard.FunctionNumber);
        return true;
      }
      if (subType == HardwareSubType::Vendor && ReadNode(node, &vendor)) {
        *length = WideFormat(out, size, u"VenHw(%g)\\", &vendor.Guid);
        return true;
      }
      return false;
    case DevicePathType::Messaging:
      if (subType == MessagingSubType::Atapi && ReadNode(node, &atapi)) {
        *length = WideFormat(out, size, u"ATA(%s,%s)\\", atapi.PrimarySecondary ? u"Sec" : u"Pri",
                             atapi.SlaveMaster ? u"Sl" : u"Ma");
        return true;
      }
      if (subType == MessagingSubType::Scsi && ReadNode(node, &scsi)) {
        *length = WideFormat(out, size, u"SCSI(%x,%x)\\", scsi.Pun, scsi.Lun);
        return true;
      }
      if (subType == MessagingSubType::Usb && ReadNode(node, &usb)) {
        *length = WideFormat(out, size, u"USB(%x,%x)\\", usb.ParentPortNumber, usb.InterfaceNumber);
        return true;
      }
      if (subType == MessagingSubType::Vendor && ReadNode(node, &vendor)) {
        *length = WideFormat(out, size, u"VenMsg(%g)\\", &vendor.Guid);
        return true;
      }
      return false;
    case DevicePathType::Media:
      if (subType == MediaSubType::HardDrive && ReadNode(node, &hd)) {
        *length = HardDriveText(hd, out, size);
        return true;
      }
      if (subType == MediaSubType::CdRom && ReadNode(node, &cdRom)) {
        *length = WideFormat(out, size, u"CDROM(Entry%x)\\", cdRom.BootEntry);
        return true;
      }
      if (subType == MediaSubType::Vendor && ReadNode(node, &vendor)) {
        *length = WideFormat(out, size, u"VenMedia(%g)\\", &vendor.Guid);
        return true;
      }
      if (subType == MediaSubType::FilePath) {
        *length = FilePathText(node, out, size);
        return true;
      }
      return false;
    default: return false;
  }
}

UINTN NodeText(const EFI_DEVICE_PATH_PROTOCOL* node, CHAR16* out, UINTN size) {
  const Bytes bytes(BytesOf(node), DevicePathNodeLength(node));
  out[0] = 0;  // the text of the nodes that print nothing
  UINTN length;
  if (NamedNodeText(bytes, node->Type, node->SubType, out, size, &length)) return length;
  return WideFormat(out, size, u"DevicePath(Type %x, SubType %x)", node->Type, node->SubType);
}

}  // namespace

UINTN DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (!path) return 0;
  const UINTN size = NodesSize(path);
  const auto* last = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(BytesOf(path) + size);
  return IsMalformed(last) ? size : size + kDevicePathEndLength;
}

bool IsValidDevicePath(std::span<const UINT8> bytes) {
  ByteReader in(bytes);
  while (in.Ok() && in.Remaining() > 0) {
    ByteReader header = in;
    const auto type = header.Read<UINT8>();
    const auto subType = header.Read<UINT8>();
    const auto length = header.Read<UINT16>();
    if (!header.Ok() || type == 0 || length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
    in.Skip(length);
    if ((type & 0x7F) == DevicePathType::End && subType == EndSubType::Entire) return in.Ok() && in.Remaining() == 0;
  }
  return false;
}

EFI_DEVICE_PATH_PROTOCOL* DevicePathDuplicate(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (!path) return nullptr;
  return Join(path, NodesSize(path), nullptr, 0);
}

EFI_DEVICE_PATH_PROTOCOL* DevicePathAppendNode(const EFI_DEVICE_PATH_PROTOCOL* path,
                                               const EFI_DEVICE_PATH_PROTOCOL* node) {
  const UINTN nodeSize = node && !IsMalformed(node) ? DevicePathNodeLength(node) : 0;
  return Join(path, NodesSize(path), node, nodeSize);
}

EFI_DEVICE_PATH_PROTOCOL* DevicePathAppend(const EFI_DEVICE_PATH_PROTOCOL* first,
                                           const EFI_DEVICE_PATH_PROTOCOL* second) {
  return Join(first, NodesSize(first), second, NodesSize(second));
}

EFI_DEVICE_PATH_PROTOCOL* FileDevicePathBuild(EFI_HANDLE device, const CHAR16* fileName) {
  if (!fileName) return nullptr;
  const UINTN nodeLength = sizeof(EFI_DEVICE_PATH_PROTOCOL) + WideStrSize(fileName);
  if (nodeLength > 0xFFFF) return nullptr;

  auto* node = static_cast<FILEPATH_DEVICE_PATH*>(PoolAlloc(nodeLength));
  if (!node) return nullptr;
  node->Header.Type = DevicePathType::Media;
  node->Header.SubType = MediaSubType::FilePath;
  SetDevicePathNodeLength(&node->Header, static_cast<UINT16>(nodeLength));
  std::memcpy(node->PathName, fileName, WideStrSize(fileName));

  void* devicePath = nullptr;
  if (device && gBS->HandleProtocol(device, &EFI_DEVICE_PATH_PROTOCOL_GUID, &devicePath) != EFI_SUCCESS) {
    devicePath = nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* path =
      DevicePathAppendNode(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(devicePath), &node->Header);
  FreePool(node);
  return path;
}

CHAR16* DevicePathToShortText(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (!path) return nullptr;
  CHAR16 text[kDevicePathTextMax + 1] = {};
  UINTN length = 0;
  for (const EFI_DEVICE_PATH_PROTOCOL* node = path; !IsMalformed(node); node = NextNode(node)) {
    CHAR16 nodeText[kNodeTextSize];
    const UINTN nodeLength = NodeText(node, nodeText, kNodeTextSize);
    if (length + nodeLength > kDevicePathTextMax) break;
    std::memcpy(text + length, nodeText, (nodeLength + 1) * sizeof(CHAR16));
    length += nodeLength;
    if (IsDevicePathEnd(node)) break;
  }
  return WideStrDup(text);
}
