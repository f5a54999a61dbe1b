#include "update/net/dns.h"

#include <cstring>

#include "build_settings.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"

EFI_IPv4_ADDRESS gUpdateServerAddress;
EFI_IPv4_ADDRESS gNetDnsServer;
EFI_IPv4_ADDRESS gNetStationAddress;

namespace {

constexpr UINT8 kTimeToLive = 64;
constexpr UINTN kReceiveBufferSize = 512;
// The first update host of the build, asked by GetIdxIPbyName.
constexpr UINTN kIdxHostBufferSize = 256;

DNS_UDP_SESSION* gSession;
EFI_HANDLE gDevice;
volatile UINT8 gTimeoutFlag;
UINT32 gRandomDraws;

void EFIAPI OnTransmit(EFI_EVENT, void* context) { static_cast<DNS_UDP_SESSION*>(context)->TxFlag = 1; }
void EFIAPI OnReceive(EFI_EVENT, void* context) { static_cast<DNS_UDP_SESSION*>(context)->RxFlag = 1; }
void EFIAPI OnTimeout(EFI_EVENT, void*) { gTimeoutFlag = 1; }

void CloseChild(DNS_CONTEXT* context, DNS_UDP_SESSION* session) {
  DebugPrint(DebugLevel::Info, "Debug: Close UDP4 Protocol\n");
  EFI_STATUS status = gBS->CloseProtocol(session->UdpInstanceHandle, &EFI_UDP4_PROTOCOL_GUID, context->ImageHandle,
                                         session->UdpInstanceHandle);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "gBS->CloseProtocol(Udp4) = %r\n", status);
  DebugPrint(DebugLevel::Info, "Debug: Destroy child\n");
  status = session->Udp4Sb->DestroyChild(session->Udp4Sb, session->UdpInstanceHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "UdpSb->DestroyChild() = %r\n", status);
  } else {
    DebugPrint(DebugLevel::Info, "Debug: Destroy child success\n");
  }
  session->UdpInstanceHandle = nullptr;
  session->Udp4 = nullptr;
}

EFI_STATUS OpenChild(DNS_CONTEXT* context, DNS_UDP_SESSION* session, EFI_HANDLE device) {
  DebugPrint(DebugLevel::Info, "Locate Udp4 Binding Protocol\n");
  EFI_STATUS status =
      gBS->HandleProtocol(device, &EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, reinterpret_cast<void**>(&session->Udp4Sb));
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Locate Udp4 Binding Protocol Fail\n"), status;
  DebugPrint(DebugLevel::Info, "Create Udp Instance\n");
  session->UdpInstanceHandle = nullptr;
  status = session->Udp4Sb->CreateChild(session->Udp4Sb, &session->UdpInstanceHandle);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Create Udp Instance Fail\n"), status;
  DebugPrint(DebugLevel::Info, "Udp4pack->UdpInstanceHandle=%x\n", session->UdpInstanceHandle);
  DebugPrint(DebugLevel::Info, "Open Udp Protocol\n");
  status =
      gBS->OpenProtocol(session->UdpInstanceHandle, &EFI_UDP4_PROTOCOL_GUID, reinterpret_cast<void**>(&session->Udp4),
                        context->ImageHandle, session->UdpInstanceHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Open Udp Protocol Fail Status = %r\n", status);
  return status;
}

// The two completion events. The receive buffer is the UDP4 driver's own, handed back through
// the token and recycled after use.
EFI_STATUS InitializeInstanceData(DNS_UDP_SESSION* session) {
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, session->TransmitCallback, session,
                                       &session->TransmitToken.Event);
  if (EFI_ERROR(status))
    return DebugPrint(DebugLevel::Error, "CreateEvent TransmitCallback error, Status = %r\n", status), status;
  status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, session->ReceiveCallback, session,
                            &session->ReceiveToken.Event);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "CreateEvent ReceiveCallback error, Status = %r\n", status);
    DebugPrint(DebugLevel::Error, "InitializeInstanceData() error, close events\n");
    gBS->CloseEvent(session->TransmitToken.Event);
    session->TransmitToken.Event = nullptr;
    return status;
  }
  session->ReceiveToken.Status = EFI_NOT_READY;
  session->ReceiveToken.Packet.RxData = nullptr;
  return EFI_SUCCESS;
}

EFI_STATUS InstallRoutes(EFI_UDP4_PROTOCOL* udp4, const EFI_IP4_IPCONFIG_DATA* config) {
  DebugPrint(DebugLevel::Info, "DNS Route\n");
  DebugPrint(DebugLevel::Info, "RouteTableSize=%x\n", config->RouteTableSize);
  for (UINT32 i = 0; i < config->RouteTableSize && config->RouteTable; ++i) {
    EFI_IP4_ROUTE_TABLE route = config->RouteTable[i];
    UINT32 gateway;
    std::memcpy(&gateway, route.GatewayAddress.Addr, sizeof(gateway));
    if (gateway == 0) continue;
    const EFI_STATUS status = udp4->Routes(udp4, FALSE, &route.SubnetAddress, &route.SubnetMask, &route.GatewayAddress);
    if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Udp Add Route Fail, Status = %r\n", status), status;
    UINT32 subnet, mask;
    std::memcpy(&subnet, route.SubnetAddress.Addr, sizeof(subnet));
    std::memcpy(&mask, route.SubnetMask.Addr, sizeof(mask));
    DebugPrint(DebugLevel::Info, "SubnetAddress[%x]=%x\n", i, subnet);
    DebugPrint(DebugLevel::Info, "SubnetMask[%x]=%x\n", i, mask);
    DebugPrint(DebugLevel::Info, "GatewayAddress[%x]=%x\n", i, gateway);
  }
  return EFI_SUCCESS;
}

// Runs the UDP4 driver until the token completes or the wait runs out; a token that ran out is
// cancelled, so that the driver no longer writes to it.
EFI_STATUS WaitForToken(DNS_UDP_SESSION* session, EFI_UDP4_COMPLETION_TOKEN* token, volatile UINT8* flag,
                        const char* pollLine) {
  EFI_EVENT timer = nullptr;
  EFI_STATUS status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnTimeout, nullptr, &timer);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Create Time Event fail = %r\n", status), status;
  gTimeoutFlag = 0;
  gBS->SetTimer(timer, TimerPeriodic, kDnsWaitTimeout);
  status = EFI_SUCCESS;
  while (!*flag && token->Status == EFI_NOT_READY) {
    if (gTimeoutFlag) {
      gTimeoutFlag = 0;
      session->Udp4->Cancel(session->Udp4, token);
      status = EFI_TIMEOUT;
      break;
    }
    session->Udp4->Poll(session->Udp4);
    DebugPrint(DebugLevel::Verbose, pollLine, token->Status);
  }
  gBS->SetTimer(timer, TimerCancel, 0);
  gBS->CloseEvent(timer);
  return status;
}

EFI_STATUS DnsTransmit(DNS_UDP_SESSION* session, DNS_QUERY* query) {
  DebugPrint(DebugLevel::Info, "DNS TransferData = ");
  for (UINTN i = 0; i < query->Length; ++i) DebugPrint(DebugLevel::Info, "%x ", query->Bytes[i]);
  DebugPrint(DebugLevel::Info, "\n");
  session->TxData.UdpSessionData = &session->Udp4SessionData;
  session->TxData.GatewayAddress = nullptr;
  session->TxData.DataLength = static_cast<UINT32>(query->Length);
  session->TxData.FragmentCount = 1;
  session->TxData.FragmentTable[0] = {static_cast<UINT32>(query->Length), query->Bytes};
  DebugPrint(DebugLevel::Info, "Udp4Pack->TxData.DataLength = %d\n", session->TxData.DataLength);
  session->TransmitToken.Packet.TxData = &session->TxData;
  session->TransmitToken.Status = EFI_NOT_READY;
  session->TxFlag = 0;
  EFI_STATUS status = session->Udp4->Transmit(session->Udp4, &session->TransmitToken);
  if (EFI_ERROR(status)) return status;
  status = WaitForToken(session, &session->TransmitToken, &session->TxFlag, "Udp4Pack->TransmitToken.Status = %r\n");
  if (status == EFI_SUCCESS && session->TxFlag) {
    DebugPrint(DebugLevel::Info, "Udp4Pack->TxFlag set\n");
    session->TxFlag = 0;
    status = session->TransmitToken.Status;
    DebugPrint(DebugLevel::Info, "Udp4Pack->TransmitToken.Status = %r\n", status);
  }
  return status;
}

EFI_STATUS UdpReceive(DNS_UDP_SESSION* session) {
  DebugPrint(DebugLevel::Info, "UDPReceive()\n");
  session->ReceiveToken.Status = EFI_NOT_READY;
  session->ReceiveToken.Packet.RxData = nullptr;
  session->RxFlag = 0;
  const EFI_STATUS status = session->Udp4->Receive(session->Udp4, &session->ReceiveToken);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "DNSReceive failed: %r\n", status), status;
  return WaitForToken(session, &session->ReceiveToken, &session->RxFlag, "Udp4pack->ReceiveToken.Status = %r\n");
}

// Copies the received datagram out of the driver's buffers (up to Room bytes) and hands the
// buffers back.
UINTN TakeDatagram(EFI_UDP4_RECEIVE_DATA* rx, UINT8* buffer, UINTN room) {
  UINTN length = 0;
  for (UINT32 i = 0; i < rx->FragmentCount; ++i) {
    const EFI_UDP4_FRAGMENT_DATA& fragment = rx->FragmentTable[i];
    const UINTN take = fragment.FragmentLength < room - length ? fragment.FragmentLength : room - length;
    std::memcpy(buffer + length, fragment.FragmentBuffer, take);
    length += take;
  }
  if (rx->RecycleSignal) gBS->SignalEvent(rx->RecycleSignal);
  return length;
}

EFI_STATUS Resolve(DNS_CONTEXT* context, const CHAR8* hostName, const char* who) {
  DNS_UDP_SESSION* const session = gSession;
  if (!session || !session->Udp4) return EFI_NOT_STARTED;
  context->TransactionID = static_cast<UINT16>(NetClockRandom());
  DebugPrint(DebugLevel::Info, "%a TransactionID = %X\n", who, context->TransactionID);

  DNS_QUERY query;
  EFI_STATUS status = DnsBuildQuery(context->TransactionID, hostName, &query);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "%a: host name refused\n", who), status;
  status = DnsTransmit(session, &query);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "DNSTransmit Fail\n"), status;
  DebugPrint(DebugLevel::Info, "DNS Receive\n");
  status = UdpReceive(session);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "DNS Receive Fail: %r\n", status), status;
  if (!session->RxFlag) return EFI_NOT_READY;

  DebugPrint(DebugLevel::Info, "UDP DEBUG: Rx Flag is set\n");
  session->RxFlag = 0;
  status = session->ReceiveToken.Status;
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Fail x\n"), status;
  EFI_UDP4_RECEIVE_DATA* const rx = session->ReceiveToken.Packet.RxData;
  if (!rx) return kDnsAnswerRejected;
  UINT8 answer[kReceiveBufferSize];
  const UINTN length = TakeDatagram(rx, answer, sizeof(answer));
  DebugPrint(DebugLevel::Info, "RxData size = %d\n", static_cast<UINT32>(length));
  DebugPrint(DebugLevel::Verbose, "RxData = ");
  for (UINTN i = 0; i < length; ++i) DebugPrint(DebugLevel::Verbose, "%x ", answer[i]);
  DebugPrint(DebugLevel::Verbose, "\n");
  return DnsCheckAnswer(query, Bytes(answer, length), &gUpdateServerAddress);
}

EFI_STATUS EFIAPI DnsDeviceHandle(NET_DNS_PROTOCOL* This, UINTN* HandleCount, EFI_HANDLE** HandleBuffer) {
  const EFI_STATUS status =
      gBS->LocateHandleBuffer(ByProtocol, &EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, nullptr, HandleCount, HandleBuffer);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "DNS : Locate Handle Buffer = %r\n", status);
  return status;
}

EFI_STATUS EFIAPI DnsInit(NET_DNS_PROTOCOL* This, DNS_CONTEXT** Context, EFI_IPv4_ADDRESS* SubnetMask) {
  DebugPrint(DebugLevel::Info, "DNS Init Start\n");
  auto* context = static_cast<DNS_CONTEXT*>(PoolAllocZeroed(sizeof(DNS_CONTEXT)));
  if (!context) return DebugPrint(DebugLevel::Error, "Allocate memory fail\n"), EFI_OUT_OF_RESOURCES;
  auto* session = static_cast<DNS_UDP_SESSION*>(PoolAllocZeroed(sizeof(DNS_UDP_SESSION)));
  if (!session) return FreePool(context), EFI_OUT_OF_RESOURCES;
  session->TransmitCallback = OnTransmit;
  session->ReceiveCallback = OnReceive;
  session->RemotePort = kDnsPort;
  session->StationAddress = gNetStationAddress;
  session->SubnetMask = *SubnetMask;
  session->DnsServerAddress = gNetDnsServer;
  context->Session = session;
  context->ImageHandle = This->ImageHandle;
  context->InterfaceHandle = This->InterfaceHandle;
  gSession = session;
  *Context = context;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DnsConnect(NET_DNS_PROTOCOL* This, EFI_HANDLE DeviceHandle, EFI_IP4_IPCONFIG_DATA* RouteConfig,
                             DNS_CONTEXT* Context) {
  if (!DeviceHandle) return EFI_ABORTED;
  DNS_UDP_SESSION* const session = gSession;
  if (!session) return EFI_NOT_STARTED;
  DebugPrint(DebugLevel::Info, "DNS Connect start\n");
  Context->RouteConfig = RouteConfig;
  DebugPrint(DebugLevel::Info, "Open UDP4 Protocol\n");
  gDevice = DeviceHandle;
  DebugPrint(DebugLevel::Info, "DeviceHandle=%x\n", DeviceHandle);

  EFI_STATUS status = OpenChild(Context, session, DeviceHandle);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Open Udp4 Protocol Fail\n"), status;

  DebugPrint(DebugLevel::Info, "Initialize UDP4 Instance Data\n");
  status = InitializeInstanceData(session);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "Initialize UDP4 Instance Data Fail\n");
    CloseChild(Context, session);
    return status;
  }

  DebugPrint(DebugLevel::Info, "Configure UDP4 Instance\n");
  auto* config = static_cast<EFI_UDP4_CONFIG_DATA*>(PoolAllocZeroed(sizeof(EFI_UDP4_CONFIG_DATA)));
  if (!config) return EFI_OUT_OF_RESOURCES;
  Context->Udp4CfgData = config;
  config->AcceptBroadcast = TRUE;
  config->AllowDuplicatePort = TRUE;
  config->TimeToLive = kTimeToLive;
  config->StationAddress = session->StationAddress;
  config->SubnetMask = session->SubnetMask;
  config->RemoteAddress = session->DnsServerAddress;
  config->RemotePort = kDnsPort;
  const UINT8* mask = session->SubnetMask.Addr;
  DebugPrint(DebugLevel::Info, "SubnetMask = %d.%d.%d.%d \n", mask[0], mask[1], mask[2], mask[3]);
  status = session->Udp4->Configure(session->Udp4, config);
  session->Udp4SessionData.SourceAddress = session->StationAddress;
  session->Udp4SessionData.DestinationAddress = session->DnsServerAddress;
  session->Udp4SessionData.DestinationPort = kDnsPort;
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "UDP Configure Fail\n");
    DebugPrint(DebugLevel::Error, "Configure UDP4 Instance Fail\n");
    return status;
  }

  if (RouteConfig) {
    status = InstallRoutes(session->Udp4, RouteConfig);
    if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "DNS add route table fail\n"), status;
  }
  session->Udp4->GetModeData(session->Udp4, config, nullptr, nullptr, nullptr);
  session->Udp4SessionData.SourcePort = config->StationPort;
  DebugPrint(DebugLevel::Info, "DNSptr->Udp4CfgData->StationPort=%d\n", config->StationPort);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetIpByName(NET_DNS_PROTOCOL* This, DNS_CONTEXT* Context, const CHAR8* HostName) {
  return Resolve(Context, HostName, "DNS_GetIPbyName");
}

EFI_STATUS EFIAPI GetIdxIpByName(NET_DNS_PROTOCOL* This, DNS_CONTEXT* Context) {
  // The build names the update hosts as "first;second"; the built-in name is the first.
  CHAR8 host[kIdxHostBufferSize] = {};
  const CHAR8* hosts = BuildSettings::kUpdateHosts;
  for (UINTN i = 0; i + 1 < sizeof(host) && hosts[i] && hosts[i] != ';'; ++i) host[i] = hosts[i];
  return Resolve(Context, host, "DNS_GetIdxIPbyName");
}

}  // namespace

const NET_DNS_PROTOCOL gNetDnsProtocolTemplate = {
    nullptr, nullptr, DnsDeviceHandle, DnsInit, DnsConnect, GetIpByName, GetIdxIpByName,
};

UINT32 NetClockRandom() {
  EFI_TIME time = {};
  gRT->GetTime(&time, nullptr);
  UINT32 value = (static_cast<UINT32>(time.Day) | (~static_cast<UINT32>(time.Hour) << 8)) << 16;
  value |= static_cast<UINT32>(time.Minute) << 8 | time.Second;
  value ^= static_cast<UINT32>(time.Year) << 7;
  value ^= time.Nanosecond;
  // Two draws within one clock tick still differ.
  value ^= ++gRandomDraws * 0x9E3779B9u;
  return value;
}
