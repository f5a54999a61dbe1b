// HII Configuration Routing protocol (UEFI 2.10, chapter 35): moves configuration strings
// ("GUID=...&NAME=...&PATH=...&OFFSET=...") between callers and the drivers that own the storage.
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

constexpr EFI_GUID EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID = {
    0x587E72D7, 0xCC50, 0x4F79, {0x82, 0x09, 0xCA, 0x29, 0x1F, 0xC1, 0xA1, 0x0F}};

// In each function, *Progress is left pointing into the input string: at its end on success,
// at the first element not handled on failure. Result strings are pool allocations the caller frees.
struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
  EFI_STATUS(EFIAPI* ExtractConfig)
  (const EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  EFI_STATUS(EFIAPI* ExportConfig)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* This, CHAR16** Results);
  EFI_STATUS(EFIAPI* RouteConfig)
  (const EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* Configuration, const CHAR16** Progress);
  EFI_STATUS(EFIAPI* BlockToConfig)
  (const EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* ConfigRequest, const UINT8* Block, UINTN BlockSize,
   CHAR16** Config, const CHAR16** Progress);
  EFI_STATUS(EFIAPI* ConfigToBlock)
  (const EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* ConfigResp, UINT8* Block, UINTN* BlockSize,
   const CHAR16** Progress);
  // Guid, Name, DevicePath and AltCfgId are optional filters; AltCfgId null asks for the current values.
  EFI_STATUS(EFIAPI* GetAltConfig)
  (const EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* ConfigResp, const EFI_GUID* Guid, const CHAR16* Name,
   const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const UINT16* AltCfgId, CHAR16** AltCfgResp);
};
static_assert(sizeof(EFI_HII_CONFIG_ROUTING_PROTOCOL) == 48);
