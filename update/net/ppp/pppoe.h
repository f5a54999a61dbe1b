// The PPPoE connection of the Internet update, published as a private protocol: find the
// devices, build a service on one, run discovery, bring PPP up and hand the session to the IP
// stack that carries the traffic, and stop it again.
#pragma once

#include "uefi/protocol/ip4.h"
#include "uefi/protocol/managed_network.h"
#include "uefi/protocol/service_binding.h"
#include "update/net/ppp/pppoe_link.h"

constexpr EFI_GUID NET_PPPOE_PROTOCOL_GUID = {
    0x22F737C9, 0xF55B, 0x4DAF, {0xAC, 0x4E, 0xD7, 0x5E, 0xB6, 0x0F, 0xE6, 0x5A}};
constexpr EFI_GUID PPPOE_SESSION_DATA_PROTOCOL_GUID = {
    0xA9ED37BF, 0x4A20, 0x469B, {0x86, 0xC2, 0xB9, 0x0F, 0xB6, 0xF3, 0xF7, 0xF4}};

// Filled by the caller before PPPOEInit and kept across retries on another device.
struct PPPOE_CONFIG {
  CHAR8 Login_Name[Ppp::kMaxLoginLength + 1];
  CHAR8 Login_Password[Ppp::kMaxLoginLength + 1];
  UINT8 LoginNameLength;      // set by PPPOEInit
  UINT8 LoginPasswordLength;  // set by PPPOEInit
};

// The session as the outside IP stack reads it.
#pragma pack(push, 1)
struct PPPOE_SESSION_DATA {
  UINT8 Connected;
  UINT8 ClientAddress[6];
  UINT8 ServerAddress[6];
  UINT8 Padding;
  UINT16 EtherType;  // 0x8864
  UINT8 VerType;
  UINT8 Code;
  UINT16 SessionId;  // network byte order
  UINT16 Protocol;   // 0x0021
};
#pragma pack(pop)
static_assert(sizeof(PPPOE_SESSION_DATA) == 22);
static_assert(offsetof(PPPOE_SESSION_DATA, ServerAddress) == 7);
static_assert(offsetof(PPPOE_SESSION_DATA, EtherType) == 14);
static_assert(offsetof(PPPOE_SESSION_DATA, SessionId) == 18);
static_assert(offsetof(PPPOE_SESSION_DATA, Protocol) == 20);

struct PPPOE_SERVICE {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE Controller;
  EFI_SERVICE_BINDING_PROTOCOL* MnpSb;
  EFI_MANAGED_NETWORK_PROTOCOL* Mnp;
  EFI_HANDLE MnpChildHandle;
  EFI_SERVICE_BINDING_PROTOCOL* Ip4Sb;
  EFI_IP4_PROTOCOL* Ip4;
  EFI_HANDLE Ip4ChildHandle;
  EFI_SIMPLE_NETWORK_MODE SnpMode;
  EFI_MANAGED_NETWORK_CONFIG_DATA MnpConfigData;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN ReceiveToken;
  volatile BOOLEAN ReceivePending;
  EFI_EVENT TimerEvent;
  PPPOE_CONFIG* Config;
  PPPOE_LINK Link;
};

struct NET_PPPOE_PROTOCOL {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  EFI_STATUS(EFIAPI* DeviceHandle)(NET_PPPOE_PROTOCOL* This, UINTN* HandleCount, EFI_HANDLE** HandleBuffer);
  EFI_STATUS(EFIAPI* PPPOEInit)
  (NET_PPPOE_PROTOCOL* This, EFI_HANDLE ControllerHandle, PPPOE_SERVICE** Service, PPPOE_CONFIG* Config);
  EFI_STATUS(EFIAPI* Discovery)(NET_PPPOE_PROTOCOL* This, PPPOE_SERVICE* Service);
  EFI_STATUS(EFIAPI* Session)
  (NET_PPPOE_PROTOCOL* This, PPPOE_SERVICE* Service, EFI_IPv4_ADDRESS* ClientIp, EFI_IPv4_ADDRESS* DnsServer);
  // Ends the session and everything the service holds, and frees it; the caller drops its pointer.
  EFI_STATUS(EFIAPI* Stop)(NET_PPPOE_PROTOCOL* This, PPPOE_SERVICE* Service);
};

// The instance the driver installs; ImageHandle and InterfaceHandle are filled at installation.
extern NET_PPPOE_PROTOCOL gNetPppoeProtocol;
