// Load File and Load File 2 protocols (UEFI 2.10, sections 13.1 and 13.2): devices that hand
// over a boot image directly (network boot, firmware-resident applications).
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

constexpr EFI_GUID EFI_LOAD_FILE_PROTOCOL_GUID = {
    0x56EC3091, 0x954C, 0x11D2, {0x8E, 0x3F, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
constexpr EFI_GUID EFI_LOAD_FILE2_PROTOCOL_GUID = {
    0x4006C0C1, 0xFCB3, 0x403E, {0x99, 0x6D, 0x4A, 0x6C, 0x87, 0x24, 0xE0, 0x6D}};

// With Buffer null (or too small) the needed size comes back in *BufferSize with EFI_BUFFER_TOO_SMALL.
struct EFI_LOAD_FILE_PROTOCOL {
  EFI_STATUS(EFIAPI* LoadFile)
  (EFI_LOAD_FILE_PROTOCOL* This, EFI_DEVICE_PATH_PROTOCOL* FilePath, BOOLEAN BootPolicy, UINTN* BufferSize,
   void* Buffer);
};

// Same shape; BootPolicy must be FALSE.
using EFI_LOAD_FILE2_PROTOCOL = EFI_LOAD_FILE_PROTOCOL;
