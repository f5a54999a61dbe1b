// Disk Info protocol (PI 1.8, volume 5): identify and inquiry data of a storage device,
// produced by the bus drivers next to Block I/O.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_DISK_INFO_PROTOCOL_GUID = {
    0xD432A67F, 0x14DC, 0x484B, {0xB3, 0xBB, 0x3F, 0x02, 0x91, 0x84, 0x93, 0x27}};

// Values of Interface: the bus the device sits on, which fixes the format of the returned data.
constexpr EFI_GUID EFI_DISK_INFO_IDE_INTERFACE_GUID = {
    0x5E948FE3, 0x26D3, 0x42B5, {0xAF, 0x17, 0x61, 0x02, 0x87, 0x18, 0x8D, 0xEC}};
constexpr EFI_GUID EFI_DISK_INFO_SCSI_INTERFACE_GUID = {
    0x08F74BAA, 0xEA36, 0x41D9, {0x95, 0x21, 0x21, 0xA7, 0x0F, 0x87, 0x80, 0xBC}};
constexpr EFI_GUID EFI_DISK_INFO_USB_INTERFACE_GUID = {
    0xCB871572, 0xC11A, 0x47B5, {0xB4, 0x92, 0x67, 0x5E, 0xAF, 0xA7, 0x77, 0x27}};
constexpr EFI_GUID EFI_DISK_INFO_AHCI_INTERFACE_GUID = {
    0x9E498932, 0x4ABC, 0x45AF, {0xA3, 0x4D, 0x02, 0x47, 0x78, 0x7B, 0xE7, 0xC6}};
constexpr EFI_GUID EFI_DISK_INFO_NVME_INTERFACE_GUID = {
    0x3AB14680, 0x5D3F, 0x4A4D, {0xBC, 0xDC, 0xCC, 0x38, 0x00, 0x18, 0xC7, 0xF7}};
constexpr EFI_GUID EFI_DISK_INFO_UFS_INTERFACE_GUID = {
    0x4B3029CC, 0x6B98, 0x47FB, {0xBC, 0x96, 0x76, 0xDC, 0xB8, 0x04, 0x41, 0xF0}};
constexpr EFI_GUID EFI_DISK_INFO_SD_MMC_INTERFACE_GUID = {
    0x8DEEC992, 0xD39C, 0x4A5C, {0xAB, 0x6B, 0x98, 0x6E, 0x14, 0x24, 0x2B, 0x9D}};

struct EFI_DISK_INFO_PROTOCOL {
  EFI_GUID Interface;
  // Each call takes the buffer size in bytes and returns the size used.
  EFI_STATUS(EFIAPI* Inquiry)(EFI_DISK_INFO_PROTOCOL* This, void* InquiryData, UINT32* InquiryDataSize);
  // ATA/ATAPI IDENTIFY data (512 bytes), or the NVMe identify controller/namespace data.
  EFI_STATUS(EFIAPI* Identify)(EFI_DISK_INFO_PROTOCOL* This, void* IdentifyData, UINT32* IdentifyDataSize);
  EFI_STATUS(EFIAPI* SenseData)
  (EFI_DISK_INFO_PROTOCOL* This, void* SenseData, UINT32* SenseDataSize, UINT8* SenseDataNumber);
  EFI_STATUS(EFIAPI* WhichIde)(EFI_DISK_INFO_PROTOCOL* This, UINT32* IdeChannel, UINT32* IdeDevice);
};
static_assert(offsetof(EFI_DISK_INFO_PROTOCOL, Inquiry) == 16);
static_assert(sizeof(EFI_DISK_INFO_PROTOCOL) == 48);
