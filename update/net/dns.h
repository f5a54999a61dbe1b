// The update's DNS resolver: one type A query over UDP4 to port 53 of the configured server, one
// answer, and the server's address in gUpdateServerAddress for the HTTP client.
#pragma once

#include "uefi/base.h"
#include "uefi/boot_services.h"
#include "uefi/protocol/ip4_config.h"
#include "uefi/protocol/service_binding.h"
#include "uefi/protocol/udp4.h"
#include "update/net/dns_message.h"

constexpr EFI_GUID NET_DNS_PROTOCOL_GUID = {
    0x523E5D4F, 0x0EEA, 0x44E3, {0x95, 0x13, 0xD1, 0x5B, 0x92, 0xD2, 0x0F, 0x96}};

// How long a transmit or a receive may take before it is given up, in 100 ns units.
constexpr UINT64 kDnsWaitTimeout = 100000000;

struct DNS_UDP_SESSION {
  EFI_EVENT_NOTIFY TransmitCallback;
  EFI_EVENT_NOTIFY ReceiveCallback;
  EFI_UDP4_PROTOCOL* Udp4;
  EFI_HANDLE UdpInstanceHandle;
  EFI_SERVICE_BINDING_PROTOCOL* Udp4Sb;
  EFI_UDP4_COMPLETION_TOKEN TransmitToken;
  EFI_UDP4_COMPLETION_TOKEN ReceiveToken;
  EFI_UDP4_TRANSMIT_DATA TxData;
  EFI_UDP4_SESSION_DATA Udp4SessionData;
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  EFI_IPv4_ADDRESS DnsServerAddress;
  volatile UINT8 TxFlag;
  volatile UINT8 RxFlag;
  UINT16 RemotePort;
};

struct DNS_CONTEXT {
  EFI_IP4_IPCONFIG_DATA* RouteConfig;
  DNS_UDP_SESSION* Session;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  EFI_UDP4_CONFIG_DATA* Udp4CfgData;
  UINT16 TransactionID;
};

struct NET_DNS_PROTOCOL;
using NET_DNS_DEVICE_HANDLE = EFI_STATUS(EFIAPI*)(NET_DNS_PROTOCOL* This, UINTN* HandleCount,
                                                  EFI_HANDLE** HandleBuffer);
using NET_DNS_INIT = EFI_STATUS(EFIAPI*)(NET_DNS_PROTOCOL* This, DNS_CONTEXT** Context, EFI_IPv4_ADDRESS* SubnetMask);
using NET_DNS_CONNECT = EFI_STATUS(EFIAPI*)(NET_DNS_PROTOCOL* This, EFI_HANDLE DeviceHandle,
                                            EFI_IP4_IPCONFIG_DATA* RouteConfig, DNS_CONTEXT* Context);
using NET_DNS_GET_IP_BY_NAME = EFI_STATUS(EFIAPI*)(NET_DNS_PROTOCOL* This, DNS_CONTEXT* Context, const CHAR8* HostName);
using NET_DNS_GET_IDX_IP_BY_NAME = EFI_STATUS(EFIAPI*)(NET_DNS_PROTOCOL* This, DNS_CONTEXT* Context);

struct NET_DNS_PROTOCOL {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  NET_DNS_DEVICE_HANDLE DNSDeviceHandle;
  NET_DNS_INIT DNSInit;
  NET_DNS_CONNECT DNSConnect;
  NET_DNS_GET_IP_BY_NAME GetIPbyName;
  NET_DNS_GET_IDX_IP_BY_NAME GetIdxIPbyName;
};

// The protocol's functions, for the instance that the update installs.
extern const NET_DNS_PROTOCOL gNetDnsProtocolTemplate;

// The update server's address, written by an accepted answer and read by the HTTP client.
extern EFI_IPv4_ADDRESS gUpdateServerAddress;
// The addresses DNSInit uses: the resolver to ask and this station's own address. The update
// front end sets them before each DNSInit.
extern EFI_IPv4_ADDRESS gNetDnsServer;
extern EFI_IPv4_ADDRESS gNetStationAddress;

// A number drawn from the real-time clock: ((Day | ~Hour << 8) << 16 | Minute << 8 | Second)
// ^ Year << 7 ^ Nanosecond. A clock without nanoseconds gives the same value within a second,
// so each draw also mixes in a count of the draws before it.
UINT32 NetClockRandom();
