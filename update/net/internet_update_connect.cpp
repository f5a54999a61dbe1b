#include "update/net/internet_update_connect.h"

#include "build_settings.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "update/update_index.h"

namespace {

constexpr UINT64 kProgressPeriod = 1000000;  // 100 ms in 100 ns units
constexpr UINT8 kFirstServer = 1;
constexpr UINTN kAddressTextCapacity = 16;
constexpr EFI_IPv4_ADDRESS kPointToPointMask = {{255, 255, 255, 255}};
constexpr UINTN kSubnetRow = 1, kGatewayRow = 2, kDnsRow = 3;

// The driver's own protocol instances, installed once on the interface handle.
NET_DNS_PROTOCOL gDns = gNetDnsProtocolTemplate;
NET_HTTP_PROTOCOL gHttp = gNetHttpProtocolTemplate;
NET_CABLE_PROTOCOL gCable = gNetCableProtocolTemplate;
NET_DOWNLOAD_PROTOCOL gDownload = gNetDownloadProtocolTemplate;

// A failed step: its status and the failure display it calls for.
struct STEP_RESULT {
  EFI_STATUS Status;
  NetFailure Kind;
};
constexpr STEP_RESULT kStepDone = {EFI_SUCCESS, NetFailure::Link};

const INTERNET_UPDATE_VIEW* View() { return InternetUpdateView(); }

// The fallback resolver, a setting of the build.
EFI_IPv4_ADDRESS FallbackResolver(NET_HTTP_PROTOCOL* http) {
  CHAR16 text[kAddressTextCapacity] = {};
  for (UINTN i = 0; i + 1 < kAddressTextCapacity && BuildSettings::kDnsResolver[i] != 0; ++i) {
    text[i] = static_cast<CHAR16>(BuildSettings::kDnsResolver[i]);
  }
  EFI_IPv4_ADDRESS address{};
  if (EFI_ERROR(http->TextToIPv4(text, &address))) DebugPrint(DebugLevel::Error, "Fallback resolver unreadable\n");
  return address;
}

bool IsZero(const EFI_IPv4_ADDRESS& address) {
  return (address.Addr[0] | address.Addr[1] | address.Addr[2] | address.Addr[3]) == 0;
}

// Keeps a DeviceHandle call's buffer in the link state, freeing the one an earlier call left.
EFI_STATUS FindDevices(NET_UPDATE_SETTINGS* s, UINTN which, EFI_STATUS status, EFI_HANDLE* handles, UINTN count) {
  FreePoolAndClear(&s->Link.DeviceHandles[which]);
  s->Link.DeviceHandles[which] = EFI_ERROR(status) ? nullptr : handles;
  s->Link.DeviceCounts[which] = EFI_ERROR(status) ? 0 : count;
  if (EFI_ERROR(status)) return status;
  return count == 0 ? EFI_NOT_FOUND : EFI_SUCCESS;
}

// The device of the connection among those a protocol found, or null.
EFI_HANDLE DeviceAt(const NET_UPDATE_SETTINGS* s, UINTN which) {
  return s->AdapterIndex < s->Link.DeviceCounts[which] ? s->Link.DeviceHandles[which][s->AdapterIndex] : nullptr;
}

STEP_RESULT ConnectDhcp(NET_UPDATE_SETTINGS* s) {
  NET_CABLE_PROTOCOL* const cable = s->Protocols.Cable;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status = cable->DeviceHandle(cable, &count, &handles);
  status = FindDevices(s, NetDevices::Dhcp, status, handles, count);
  if (EFI_ERROR(status)) return {status, NetFailure::Link};
  s->AdapterIndex = 0;
  status = cable->Start(cable, handles[0], &s->IpConfig);
  if (EFI_ERROR(status) && count == 2) {
    s->AdapterIndex = 1;
    status = cable->Start(cable, handles[1], &s->IpConfig);
  }
  return {status, NetFailure::Link};
}

// The typed texts narrowed to 8 bits and cut to the configuration's fields.
void NarrowInto(CHAR8 (&field)[Ppp::kMaxLoginLength + 1], const CHAR16* text) {
  UINTN i = 0;
  for (; text != nullptr && text[i] != 0 && i < Ppp::kMaxLoginLength; ++i) field[i] = static_cast<CHAR8>(text[i]);
  field[i] = 0;
}

void StopPppoe(NET_UPDATE_SETTINGS* s) {
  if (s->Link.PppoeService == nullptr) return;
  s->Protocols.Pppoe->Stop(s->Protocols.Pppoe, s->Link.PppoeService);
  s->Link.PppoeService = nullptr;
}

// Init, discovery and session on one device. A service that does not reach a session is
// stopped here, so that none keeps running behind a retry or a failure display.
STEP_RESULT PppoeOnDevice(NET_UPDATE_SETTINGS* s, EFI_HANDLE device, UINTN deviceCount) {
  NET_PPPOE_PROTOCOL* const pppoe = s->Protocols.Pppoe;
  PPPOE_SERVICE* service = nullptr;
  EFI_STATUS status = pppoe->PPPOEInit(pppoe, device, &service, &s->PppoeConfig);
  if (EFI_ERROR(status)) return {status, NetFailure::Link};
  s->Link.PppoeService = service;
  status = pppoe->Discovery(pppoe, service);
  if (EFI_ERROR(status)) {
    const bool second = s->AdapterIndex == 1;
    if (second) service->Mnp->Configure(service->Mnp, nullptr);
    StopPppoe(s);
    return {status, second || deviceCount != 1 ? NetFailure::Connection : NetFailure::Link};
  }
  status = pppoe->Session(pppoe, service, &s->PppoeAddress, &s->PppoeDns);
  if (EFI_ERROR(status)) StopPppoe(s);
  return {status, NetFailure::Connection};
}

STEP_RESULT ConnectPppoe(NET_UPDATE_SETTINGS* s) {
  NET_PPPOE_PROTOCOL* const pppoe = s->Protocols.Pppoe;
  s->Link.Pppoe = pppoe;
  StopPppoe(s);  // a session of an earlier attempt
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status = pppoe->DeviceHandle(pppoe, &count, &handles);
  status = FindDevices(s, NetDevices::Pppoe, status, handles, count);
  if (EFI_ERROR(status)) return {status, NetFailure::Link};
  s->PppoeConfig = {};
  NarrowInto(s->PppoeConfig.Login_Name, s->PppoeAccount);
  NarrowInto(s->PppoeConfig.Login_Password, s->PppoePassword);
  s->AdapterIndex = 0;
  STEP_RESULT result = PppoeOnDevice(s, handles[0], count);
  if (EFI_ERROR(result.Status) && count == 2) {
    s->AdapterIndex = 1;
    result = PppoeOnDevice(s, handles[1], count);
  }
  return result;
}

// The typed addresses; the first two also serve the HTTP client.
void TakeFixedAddresses(NET_UPDATE_SETTINGS* s) {
  s->HttpStationAddress = InternetUpdateFixedAddress(0);
  s->HttpSubnetMask = InternetUpdateFixedAddress(kSubnetRow);
  s->Gateway = InternetUpdateFixedAddress(kGatewayRow);
  s->DnsServer = InternetUpdateFixedAddress(kDnsRow);
}

// The route table entry of a fixed configuration: the default route through the gateway.
EFI_IP4_ROUTE_TABLE gFixedRoute;

void SetResolverAddresses(NET_UPDATE_SETTINGS* s) {
  switch (s->Link.ConnectionType) {
    case NetConnection::Dhcp:
      gNetDnsServer = FallbackResolver(s->Protocols.Http);
      gNetStationAddress = s->IpConfig.StationAddress;
      s->HttpSubnetMask = s->IpConfig.SubnetMask;
      break;
    case NetConnection::Pppoe:
      // A peer that named no resolver leaves the fallback one.
      gNetDnsServer = IsZero(s->PppoeDns) ? FallbackResolver(s->Protocols.Http) : s->PppoeDns;
      gNetStationAddress = s->PppoeAddress;
      s->HttpSubnetMask = kPointToPointMask;
      break;
    case NetConnection::Fixed:
      gNetDnsServer = s->DnsServer;
      gFixedRoute = {};
      gFixedRoute.GatewayAddress = s->Gateway;
      s->IpConfig = {};
      s->IpConfig.StationAddress = s->HttpStationAddress;
      s->IpConfig.SubnetMask = s->HttpSubnetMask;
      s->IpConfig.RouteTableSize = 1;
      s->IpConfig.RouteTable = &gFixedRoute;
      gNetStationAddress = s->HttpStationAddress;
      break;
  }
}

// The configuration the DNS and HTTP children route by; a PPPoE session has none.
EFI_IP4_IPCONFIG_DATA* RouteConfig(NET_UPDATE_SETTINGS* s) {
  return s->Link.ConnectionType == NetConnection::Pppoe ? nullptr : &s->IpConfig;
}

STEP_RESULT Resolve(NET_UPDATE_SETTINGS* s) {
  NET_DNS_PROTOCOL* const dns = s->Protocols.Dns;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status = dns->DNSDeviceHandle(dns, &count, &handles);
  status = FindDevices(s, NetDevices::Dns, status, handles, count);
  if (EFI_ERROR(status)) {
    gBS->CloseProtocol(s->InterfaceHandle, &NET_DNS_PROTOCOL_GUID, gImageHandle, s->InterfaceHandle);
    return {status, NetFailure::Connection};
  }
  EFI_HANDLE const device = DeviceAt(s, NetDevices::Dns);
  SetResolverAddresses(s);
  for (s->DnsRetries = 0;; ++s->DnsRetries) {
    DNS_CONTEXT* context = nullptr;
    const UINT8* server = gNetDnsServer.Addr;
    DebugPrint(DebugLevel::Info, "DNS server %d.%d.%d.%d\n", server[0], server[1], server[2], server[3]);
    status = dns->DNSInit(dns, &context, &s->HttpSubnetMask);
    if (!EFI_ERROR(status)) status = dns->DNSConnect(dns, device, RouteConfig(s), context);
    if (!EFI_ERROR(status)) status = dns->GetIPbyName(dns, context, s->ServerHost);
    if (status != EFI_TIMEOUT || s->DnsRetries >= kNetDnsMaxRetries) break;
    DebugPrint(DebugLevel::Warn, "DNS timed out, asking the fallback resolver\n");
    gNetDnsServer = FallbackResolver(s->Protocols.Http);
  }
  return {status, NetFailure::Connection};
}

STEP_RESULT ConnectServer(NET_UPDATE_SETTINGS* s) {
  NET_HTTP_PROTOCOL* const http = s->Protocols.Http;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status = http->DeviceHandle(http, &count, &handles);
  status = FindDevices(s, NetDevices::Http, status, handles, count);
  if (EFI_ERROR(status)) return {status, NetFailure::Connection};
  if (s->Link.ConnectionType == NetConnection::Dhcp) {
    s->HttpStationAddress = s->IpConfig.StationAddress;
    s->HttpSubnetMask = s->IpConfig.SubnetMask;
  } else if (s->Link.ConnectionType == NetConnection::Pppoe) {
    s->HttpStationAddress = s->PppoeAddress;
    s->HttpSubnetMask = kPointToPointMask;
  }
  HTTP_CONTEXT* context = nullptr;
  status = http->HTTPInit(http, &context, &s->HttpStationAddress, &s->HttpSubnetMask);
  if (!EFI_ERROR(status)) status = http->HTTPConnect(http, DeviceAt(s, NetDevices::Http), RouteConfig(s), context);
  if (EFI_ERROR(status)) return {status, NetFailure::Connection};
  s->HttpContext = context;
  http->Context = context;
  s->Protocols.Download->Context = context;
  return kStepDone;
}

// One attempt on the device at AdapterIndex (for a fixed configuration) or on the device that
// the link found: link, resolver, server.
STEP_RESULT ConnectOnce(NET_UPDATE_SETTINGS* s) {
  STEP_RESULT result = kStepDone;
  switch (s->Link.ConnectionType) {
    case NetConnection::Dhcp: result = ConnectDhcp(s); break;
    case NetConnection::Pppoe: result = ConnectPppoe(s); break;
    case NetConnection::Fixed: TakeFixedAddresses(s); break;
  }
  if (EFI_ERROR(result.Status)) return result;
  result = Resolve(s);
  if (EFI_ERROR(result.Status)) return result;
  return ConnectServer(s);
}

EFI_STATUS Fail(NET_UPDATE_SETTINGS* s, NetFailure kind, EFI_STATUS status) {
  DebugPrint(DebugLevel::Error, "Internet update failed: %r\n", status);
  InternetUpdateShowFailure(&s->Link, kind);
  return status;
}

}  // namespace

EFI_STATUS InstallNetworkProtocols(NET_UPDATE_SETTINGS* Settings) {
  gDns.ImageHandle = gHttp.ImageHandle = gCable.ImageHandle = gNetPppoeProtocol.ImageHandle = gImageHandle;
  // The first call makes the handle; later ones find the interfaces there already.
  gBS->InstallMultipleProtocolInterfaces(&Settings->InterfaceHandle, &NET_DNS_PROTOCOL_GUID, &gDns,
                                         &NET_HTTP_PROTOCOL_GUID, &gHttp, &NET_PPPOE_PROTOCOL_GUID, &gNetPppoeProtocol,
                                         &NET_CABLE_PROTOCOL_GUID, &gCable, &NET_DOWNLOAD_PROTOCOL_GUID, &gDownload,
                                         nullptr);
  gDns.InterfaceHandle = gHttp.InterfaceHandle = gNetPppoeProtocol.InterfaceHandle = Settings->InterfaceHandle;
  struct {
    const EFI_GUID* Guid;
    void** Interface;
  } const opens[] = {
      {&NET_DNS_PROTOCOL_GUID, reinterpret_cast<void**>(&Settings->Protocols.Dns)},
      {&NET_HTTP_PROTOCOL_GUID, reinterpret_cast<void**>(&Settings->Protocols.Http)},
      {&NET_PPPOE_PROTOCOL_GUID, reinterpret_cast<void**>(&Settings->Protocols.Pppoe)},
      {&NET_CABLE_PROTOCOL_GUID, reinterpret_cast<void**>(&Settings->Protocols.Cable)},
      {&NET_DOWNLOAD_PROTOCOL_GUID, reinterpret_cast<void**>(&Settings->Protocols.Download)},
  };
  EFI_STATUS status = EFI_SUCCESS;
  for (const auto& open : opens) {
    status = gBS->OpenProtocol(Settings->InterfaceHandle, open.Guid, open.Interface, gImageHandle,
                               Settings->InterfaceHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
    // Opened by an earlier start: the interface is the driver's own all the same.
    if (status == EFI_ALREADY_STARTED) {
      status = gBS->HandleProtocol(Settings->InterfaceHandle, open.Guid, open.Interface);
    }
  }
  Settings->Link.Pppoe = Settings->Protocols.Pppoe;
  return status;
}

void InternetUpdateChooseServer(NET_UPDATE_SETTINGS* Settings) {
  UINT8 flag = 0;
  UINTN size = sizeof(flag);
  const bool first =
      gRT->GetVariable(u"FTMActiveFlag", &FTM_ACTIVE_FLAG_VARIABLE_GUID, nullptr, &size, &flag) != EFI_SUCCESS ||
      flag == kFirstServer;
  // The build names the hosts as "first;second".
  const CHAR8* host = BuildSettings::kUpdateHosts;
  if (!first) {
    while (*host != 0 && *host != ';') ++host;
    if (*host == ';') ++host;
  }
  UINTN i = 0;
  for (; host[i] != 0 && host[i] != ';' && i + 1 < kNetHostCapacity; ++i) Settings->ServerHost[i] = host[i];
  Settings->ServerHost[i] = 0;
}

EFI_STATUS InternetUpdateConnect(NET_UPDATE_SETTINGS* Settings) {
  NET_LINK_STATE& link = Settings->Link;
  if (link.ConnectionType == NetConnection::Fixed) {
    UINTN configHandles = 0;
    const EFI_STATUS status = InternetUpdateCountIpConfigHandles(&configHandles);
    if (EFI_ERROR(status)) return Fail(Settings, NetFailure::Link, status);
    Settings->AdapterIndex = 0;
    STEP_RESULT result = ConnectOnce(Settings);
    if (EFI_ERROR(result.Status) && configHandles == 2) {
      Settings->AdapterIndex = 1;
      result = ConnectOnce(Settings);
    }
    if (EFI_ERROR(result.Status)) return Fail(Settings, NetFailure::Link, result.Status);
  } else {
    const STEP_RESULT result = ConnectOnce(Settings);
    if (EFI_ERROR(result.Status)) return Fail(Settings, result.Kind, result.Status);
  }
  link.Connected = TRUE;
  link.ConnectedType = link.ConnectionType;
  return EFI_SUCCESS;
}

UINT64 InternetUpdateRunningVersion() {
  UINT64 version = 0;
  for (const CHAR16* c = BuildSettings::kFirmwareVersion; *c >= u'0' && *c <= u'9'; ++c) {
    version = version * 10 + static_cast<UINT64>(*c - u'0');
  }
  return version;
}

EFI_STATUS InternetUpdateFetchIndex(NET_UPDATE_SETTINGS* Settings) {
  HTTP_CONTEXT* const context = Settings->HttpContext;
  NET_HTTP_PROTOCOL* const http = Settings->Protocols.Http;
  EFI_STATUS status = context == nullptr
                          ? EFI_NOT_STARTED
                          : http->GetIndexFile(http, context, Settings->ServerHost, BuildSettings::kUpdateIndexPath);
  if (!EFI_ERROR(status) && (context->IdexDataptr == nullptr || context->IndexRecordCount == 0)) {
    status = EFI_NOT_FOUND;
  }
  if (EFI_ERROR(status)) return Fail(Settings, NetFailure::Index, status);
  const INTERNET_UPDATE_VIEW* view = View();
  if (view != nullptr && view->SetOnline != nullptr) view->SetOnline(TRUE);

  const UPDATE_INDEX_ENTRY& best = context->IdexDataptr[0];
  DebugPrint(DebugLevel::Info, "Best release %d, running %d\n", static_cast<UINT32>(best.Version),
             static_cast<UINT32>(InternetUpdateRunningVersion()));
  if (best.Version <= InternetUpdateRunningVersion()) {
    InternetUpdateShowFailure(&Settings->Link, NetFailure::UpToDate);
    return EFI_ALREADY_STARTED;
  }
  status = InternetUpdateBuildDownloadPath(best.ROMPath, best.Name, Settings->DownloadPath);
  if (EFI_ERROR(status)) return Fail(Settings, NetFailure::Index, status);
  UINTN i = 0;
  for (; best.Name != nullptr && best.Name[i] != 0 && i + 1 < kNetFileNameCapacity; ++i) {
    Settings->DownloadName[i] = best.Name[i];
  }
  Settings->DownloadName[i] = 0;
  if (view != nullptr && view->OfferDownload != nullptr) view->OfferDownload(Settings->DownloadName);
  return EFI_SUCCESS;
}

EFI_STATUS InternetUpdateDownload(NET_UPDATE_SETTINGS* Settings, void** Image, UINT64* ImageSize) {
  EFI_EVENT timer = nullptr;
  if (!EFI_ERROR(
          gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, InternetUpdateProgressTick, nullptr, &timer))) {
    gBS->SetTimer(timer, TimerPeriodic, kProgressPeriod);
  }
  // The tick only raises a flag; the receive loop shows the percent at the caller's TPL.
  HttpSetReceiveListener(InternetUpdatePumpProgress);
  NET_DOWNLOAD_PROTOCOL* const download = Settings->Protocols.Download;
  const EFI_STATUS status =
      download->Download_File(download, Settings->ServerHost, Settings->DownloadPath, TRUE, TRUE, Image, ImageSize);
  HttpSetReceiveListener(nullptr);
  if (timer != nullptr) gBS->CloseEvent(timer);
  if (EFI_ERROR(status)) return Fail(Settings, NetFailure::Download, status);
  return EFI_SUCCESS;
}
