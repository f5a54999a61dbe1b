// The update's DHCP link: one lease from the platform's DHCP4 service for one network device,
// handed back as an IPv4 configuration record with a default route. No state outlives a call.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/ip4_config.h"

constexpr EFI_GUID NET_CABLE_PROTOCOL_GUID = {
    0xAD5308BB, 0x8507, 0x4A42, {0xA9, 0x17, 0x45, 0x37, 0x0E, 0xDB, 0xCF, 0xFB}};

// The lease wait ends after this many changes of the real-time clock's seconds value.
constexpr UINT32 kDhcpWaitSecondChanges = 10;
constexpr UINTN kDhcpPollMicroseconds = 500000;
// A clock whose seconds never change must not hold setup for ever: the wait also ends after
// this many polls (twice the time that the seconds should take).
constexpr UINT32 kDhcpMaxPolls = 4 * (kDhcpWaitSecondChanges + 1);

struct NET_CABLE_PROTOCOL;
struct NET_CABLE_PROTOCOL {
  EFI_HANDLE ImageHandle;  // the agent of every open and close
  EFI_STATUS(EFIAPI* DeviceHandle)(NET_CABLE_PROTOCOL* This, UINTN* HandleCount, EFI_HANDLE** HandleBuffer);
  // Fills IpConfig on success only; its one route-table entry is allocated from pool and
  // belongs to the caller.
  EFI_STATUS(EFIAPI* Start)(NET_CABLE_PROTOCOL* This, EFI_HANDLE ControllerHandle, EFI_IP4_IPCONFIG_DATA* IpConfig);
  // The link's stop: a lease needs no tear-down here.
  EFI_STATUS(EFIAPI* Reserved)(NET_CABLE_PROTOCOL* This);
};
static_assert(sizeof(NET_CABLE_PROTOCOL) == 32);

extern const NET_CABLE_PROTOCOL gNetCableProtocolTemplate;
