// Device path protocol and the node types this driver builds or reads (UEFI 2.10, chapter 10).
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_DEVICE_PATH_PROTOCOL_GUID = {
    0x09576E91, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct EFI_DEVICE_PATH_PROTOCOL {
  UINT8 Type;
  UINT8 SubType;
  UINT8 Length[2];
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

namespace DevicePathType {
constexpr UINT8 Hardware = 0x01;
constexpr UINT8 Acpi = 0x02;
constexpr UINT8 Messaging = 0x03;
constexpr UINT8 Media = 0x04;
constexpr UINT8 BiosBootSpec = 0x05;
constexpr UINT8 End = 0x7F;
}  // namespace DevicePathType

namespace HardwareSubType {
constexpr UINT8 Pci = 0x01;
constexpr UINT8 PcCard = 0x02;
constexpr UINT8 MemoryMapped = 0x03;
constexpr UINT8 Vendor = 0x04;
}  // namespace HardwareSubType

namespace MessagingSubType {
constexpr UINT8 Atapi = 0x01;
constexpr UINT8 Scsi = 0x02;
constexpr UINT8 Usb = 0x05;
constexpr UINT8 Vendor = 0x0A;
constexpr UINT8 MacAddress = 0x0B;
constexpr UINT8 Ipv4 = 0x0C;
constexpr UINT8 UsbClass = 0x0F;
constexpr UINT8 UsbWwid = 0x10;
constexpr UINT8 Sata = 0x12;
constexpr UINT8 NvmExpress = 0x17;
}  // namespace MessagingSubType

namespace MediaSubType {
constexpr UINT8 HardDrive = 0x01;
constexpr UINT8 CdRom = 0x02;
constexpr UINT8 Vendor = 0x03;
constexpr UINT8 FilePath = 0x04;
constexpr UINT8 PiwgFirmwareFile = 0x06;
constexpr UINT8 PiwgFirmwareVolume = 0x07;
}  // namespace MediaSubType

namespace EndSubType {
constexpr UINT8 Instance = 0x01;
constexpr UINT8 Entire = 0xFF;
}  // namespace EndSubType

#pragma pack(push, 1)
struct PCI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT8 Function;
  UINT8 Device;
};
static_assert(sizeof(PCI_DEVICE_PATH) == 6);

struct PCCARD_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT8 FunctionNumber;
};

struct VENDOR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID Guid;
};
static_assert(sizeof(VENDOR_DEVICE_PATH) == 20);

struct ATAPI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT8 PrimarySecondary;
  UINT8 SlaveMaster;
  UINT16 Lun;
};
static_assert(sizeof(ATAPI_DEVICE_PATH) == 8);

struct SCSI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT16 Pun;
  UINT16 Lun;
};
static_assert(sizeof(SCSI_DEVICE_PATH) == 8);

struct USB_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT8 ParentPortNumber;
  UINT8 InterfaceNumber;
};
static_assert(sizeof(USB_DEVICE_PATH) == 6);

// Matches any USB device of the class; 0xFFFF and 0xFF match every value.
struct USB_CLASS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT16 VendorId;
  UINT16 ProductId;
  UINT8 DeviceClass;
  UINT8 DeviceSubClass;
  UINT8 DeviceProtocol;
};
static_assert(sizeof(USB_CLASS_DEVICE_PATH) == 11);

// A USB device by its identity; the serial number's UTF-16 text (no terminator) follows.
struct USB_WWID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT16 InterfaceNumber;
  UINT16 VendorId;
  UINT16 ProductId;
};
static_assert(sizeof(USB_WWID_DEVICE_PATH) == 10);

struct SATA_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT16 HBAPortNumber;
  UINT16 PortMultiplierPortNumber;
  UINT16 Lun;
};
static_assert(sizeof(SATA_DEVICE_PATH) == 10);

struct HARDDRIVE_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT32 PartitionNumber;
  UINT64 PartitionStart;
  UINT64 PartitionSize;
  UINT8 Signature[16];
  UINT8 MBRType;
  UINT8 SignatureType;
};
static_assert(sizeof(HARDDRIVE_DEVICE_PATH) == 42);

struct CDROM_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT32 BootEntry;
  UINT64 PartitionStart;
  UINT64 PartitionSize;
};
static_assert(sizeof(CDROM_DEVICE_PATH) == 24);

// The path name follows the header as a NUL-terminated UTF-16 string.
struct FILEPATH_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  CHAR16 PathName[1];
};

struct MEDIA_FW_VOL_FILEPATH_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID FvFileName;
};
static_assert(sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) == 20);

struct BBS_BBS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT16 DeviceType;
  UINT16 StatusFlag;
  CHAR8 String[1];
};
#pragma pack(pop)

inline UINT16 DevicePathNodeLength(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return static_cast<UINT16>(node->Length[0] | (node->Length[1] << 8));
}

inline void SetDevicePathNodeLength(EFI_DEVICE_PATH_PROTOCOL* node, UINT16 length) {
  node->Length[0] = static_cast<UINT8>(length);
  node->Length[1] = static_cast<UINT8>(length >> 8);
}

inline bool IsDevicePathEnd(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return (node->Type & 0x7F) == DevicePathType::End && node->SubType == EndSubType::Entire;
}
