// The older IPv4 Config protocol (UEFI 2.0 to 2.4, section "EFI IPv4 Configuration Protocol").
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/ip4.h"

constexpr EFI_GUID EFI_IP4_CONFIG_PROTOCOL_GUID = {
    0x3B95AA31, 0x3793, 0x434B, {0x86, 0x67, 0xC8, 0x07, 0x08, 0x92, 0xE0, 0x5E}};

struct EFI_IP4_IPCONFIG_DATA {
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT32 RouteTableSize;
  EFI_IP4_ROUTE_TABLE* RouteTable;
};
static_assert(offsetof(EFI_IP4_IPCONFIG_DATA, RouteTableSize) == 8);
static_assert(offsetof(EFI_IP4_IPCONFIG_DATA, RouteTable) == 16);
static_assert(sizeof(EFI_IP4_IPCONFIG_DATA) == 24);

struct EFI_IP4_CONFIG_PROTOCOL {
  EFI_STATUS(EFIAPI* Start)(EFI_IP4_CONFIG_PROTOCOL* This, EFI_EVENT DoneEvent, EFI_EVENT ReconfigEvent);
  EFI_STATUS(EFIAPI* Stop)(EFI_IP4_CONFIG_PROTOCOL* This);
  EFI_STATUS(EFIAPI* GetData)
  (EFI_IP4_CONFIG_PROTOCOL* This, UINTN* IpConfigDataSize, EFI_IP4_IPCONFIG_DATA* IpConfigData);
};
static_assert(sizeof(EFI_IP4_CONFIG_PROTOCOL) == 24);
