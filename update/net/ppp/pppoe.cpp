#include "update/net/ppp/pppoe.h"

#include <cstring>

#include "core/support/pool.h"
#include "core/support/secret.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"

namespace {

constexpr UINT64 kTickPeriod = 5000000;  // 0.5 s in 100-ns units
constexpr UINT16 kAnyEtherType = 0;      // discovery and session frames both, so a PADT is seen in session
constexpr UINT16 kIoPausePort = 0xEB;
constexpr UINTN kPauseReads = 10;
constexpr UINTN kMaxReceived = 1536;

// A frame on its way out: the token, the transmit data and the bytes, freed together when MNP
// is done with them.
struct TRANSMIT_CONTEXT {
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Token;
  EFI_MANAGED_NETWORK_TRANSMIT_DATA TxData;
  UINTN Size;
  UINT8 Frame[Pppoe::kMaxFrame];
};

void FreeTransmit(TRANSMIT_CONTEXT* context) {
  if (context->Token.Event) gBS->CloseEvent(context->Token.Event);
  MemWipe(context->Frame, context->Size);
  FreePool(context);
}

void EFIAPI OnTransmitted(EFI_EVENT, void* context) { FreeTransmit(static_cast<TRANSMIT_CONTEXT*>(context)); }

EFI_STATUS Transmit(void* context, Bytes frame) {
  auto* service = static_cast<PPPOE_SERVICE*>(context);
  if (frame.size() < service->SnpMode.MediaHeaderSize || frame.size() > Pppoe::kMaxFrame) return EFI_INVALID_PARAMETER;
  auto* transmit = static_cast<TRANSMIT_CONTEXT*>(PoolAllocZeroed(sizeof(TRANSMIT_CONTEXT)));
  if (!transmit) return (DebugPrint(DebugLevel::Error, "EFI OUT OF RESOURCES1\n"), EFI_OUT_OF_RESOURCES);
  EFI_STATUS status =
      gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnTransmitted, transmit, &transmit->Token.Event);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "Create Event Fail\n");
    FreeTransmit(transmit);
    return status;
  }
  std::memcpy(transmit->Frame, frame.data(), frame.size());
  transmit->Size = frame.size();
  // The media header is in the frame itself.
  transmit->TxData.HeaderLength = static_cast<UINT16>(service->SnpMode.MediaHeaderSize);
  transmit->TxData.DataLength = static_cast<UINT32>(frame.size() - service->SnpMode.MediaHeaderSize);
  transmit->TxData.FragmentCount = 1;
  transmit->TxData.FragmentTable[0] = {static_cast<UINT32>(frame.size()), transmit->Frame};
  transmit->Token.Status = EFI_NOT_READY;
  transmit->Token.Packet.TxData = &transmit->TxData;
  status = service->Mnp->Transmit(service->Mnp, &transmit->Token);
  if (EFI_ERROR(status)) FreeTransmit(transmit);
  return status;
}

EFI_STATUS ArmReceive(PPPOE_SERVICE* service) {
  service->ReceiveToken.Status = EFI_NOT_READY;
  service->ReceiveToken.Packet.RxData = nullptr;
  service->ReceivePending = TRUE;
  const EFI_STATUS status = service->Mnp->Receive(service->Mnp, &service->ReceiveToken);
  if (EFI_ERROR(status)) service->ReceivePending = FALSE;
  return status;
}

// The whole frame again from what MNP hands over: media header and data, as far as both were
// really received.
void EFIAPI OnReceived(EFI_EVENT, void* context) {
  auto* service = static_cast<PPPOE_SERVICE*>(context);
  service->ReceivePending = FALSE;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN& token = service->ReceiveToken;
  if (token.Status == EFI_ABORTED) return (void)DebugPrint(DebugLevel::Info, "Frame Status Fail\n");
  EFI_MANAGED_NETWORK_RECEIVE_DATA* rx = token.Packet.RxData;
  if (EFI_ERROR(token.Status) || !rx) {
    DebugPrint(DebugLevel::Info, "Mnp error, Status=%r.\n", token.Status);
  } else {
    UINT8 frame[kMaxReceived];
    const UINTN header = rx->HeaderLength < sizeof(frame) ? rx->HeaderLength : 0;
    const UINTN data = rx->DataLength <= sizeof(frame) - header ? rx->DataLength : 0;
    if (header && rx->MediaHeader) std::memcpy(frame, rx->MediaHeader, header);
    if (data && rx->PacketData) std::memcpy(frame + header, rx->PacketData, data);
    if (header != 0) PppoeLinkReceive(&service->Link, {frame, header + data});
    if (rx->RecycleEvent) gBS->SignalEvent(rx->RecycleEvent);
  }
  ArmReceive(service);
}

void EFIAPI OnTick(EFI_EVENT, void* context) { PppoeLinkTick(&static_cast<PPPOE_SERVICE*>(context)->Link); }

void Pause() {
  for (UINTN i = 0; i < kPauseReads; i++) IoRead8(kIoPausePort);
}

// Waits with MNP polled, for the link's latch or its failure; the link's own tick bounds it.
template <typename Done>
void WaitFor(PPPOE_SERVICE* service, Done done) {
  while (!done() && service->Link.ResultCode == Pppoe::kNone) {
    service->Mnp->Poll(service->Mnp);
    gBS->Stall(1000);
    Pause();
  }
}

EFI_STATUS ConfigureMnp(PPPOE_SERVICE* service) {
  service->MnpConfigData = {};
  service->MnpConfigData.ProtocolTypeFilter = kAnyEtherType;
  service->MnpConfigData.EnableUnicastReceive = TRUE;
  service->MnpConfigData.EnableBroadcastReceive = TRUE;
  service->MnpConfigData.FlushQueuesOnReset = TRUE;
  return service->Mnp->Configure(service->Mnp, &service->MnpConfigData);
}

EFI_STATUS OpenChild(PPPOE_SERVICE* service, const EFI_GUID& binding, const EFI_GUID& protocol,
                     EFI_SERVICE_BINDING_PROTOCOL** sb, EFI_HANDLE* child, void** interface) {
  EFI_STATUS status =
      gBS->HandleProtocol(service->Controller, const_cast<EFI_GUID*>(&binding), reinterpret_cast<void**>(sb));
  if (EFI_ERROR(status)) return status;
  status = (*sb)->CreateChild(*sb, child);
  if (EFI_ERROR(status)) return status;
  return gBS->OpenProtocol(*child, const_cast<EFI_GUID*>(&protocol), interface, service->ImageHandle, *child,
                           EFI_OPEN_PROTOCOL_BY_DRIVER);
}

void CloseChild(PPPOE_SERVICE* service, const EFI_GUID& protocol, EFI_SERVICE_BINDING_PROTOCOL* sb, EFI_HANDLE* child) {
  if (!*child) return;
  gBS->CloseProtocol(*child, const_cast<EFI_GUID*>(&protocol), service->ImageHandle, *child);
  sb->DestroyChild(sb, *child);
  *child = nullptr;
}

// Everything the service holds, once: events, the pending receive, the children; the password
// copy is wiped.
void Release(PPPOE_SERVICE* service) {
  if (service->TimerEvent) {
    gBS->SetTimer(service->TimerEvent, TimerCancel, 0);
    gBS->CloseEvent(service->TimerEvent);
    service->TimerEvent = nullptr;
  }
  if (service->Mnp) {
    if (service->ReceivePending) service->Mnp->Cancel(service->Mnp, &service->ReceiveToken);
    service->ReceivePending = FALSE;
    service->Mnp->Configure(service->Mnp, nullptr);
  }
  if (service->ReceiveToken.Event) {
    gBS->CloseEvent(service->ReceiveToken.Event);
    service->ReceiveToken.Event = nullptr;
  }
  CloseChild(service, EFI_IP4_PROTOCOL_GUID, service->Ip4Sb, &service->Ip4ChildHandle);
  CloseChild(service, EFI_MANAGED_NETWORK_PROTOCOL_GUID, service->MnpSb, &service->MnpChildHandle);
  service->Mnp = nullptr;
  PppoeLinkWipe(&service->Link);
}

EFI_STATUS SetUpEnvironment(NET_PPPOE_PROTOCOL* This, PPPOE_SERVICE* service) {
  DebugPrint(DebugLevel::Info, "PPPOE Environment Init\n");
  service->ImageHandle = This->ImageHandle;
  void* interface = nullptr;
  DebugPrint(DebugLevel::Info, "Create Mnp Child Handle\n");
  EFI_STATUS status =
      OpenChild(service, EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID, EFI_MANAGED_NETWORK_PROTOCOL_GUID,
                &service->MnpSb, &service->MnpChildHandle, &interface);
  if (EFI_ERROR(status)) return (DebugPrint(DebugLevel::Error, "Open Mnp Protocol Fail= %r\n", status), status);
  service->Mnp = static_cast<EFI_MANAGED_NETWORK_PROTOCOL*>(interface);
  status = OpenChild(service, EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_IP4_PROTOCOL_GUID, &service->Ip4Sb,
                     &service->Ip4ChildHandle, &interface);
  if (EFI_ERROR(status)) return (DebugPrint(DebugLevel::Error, "Open Ip Protocol Fail= %r\n", status), status);
  service->Ip4 = static_cast<EFI_IP4_PROTOCOL*>(interface);
  DebugPrint(DebugLevel::Info, "Include Mnp Configuration Table\n");
  status = ConfigureMnp(service);
  if (EFI_ERROR(status))
    return (DebugPrint(DebugLevel::Error, "Include Mnp Configuration Table Fail = %r\n", status), status);
  status = service->Mnp->GetModeData(service->Mnp, nullptr, &service->SnpMode);
  if (EFI_ERROR(status))
    return (DebugPrint(DebugLevel::Error, "Get Underlayer Mode(SnpMode) Fail = %r\n", status), status);
  return EFI_SUCCESS;
}

EFI_STATUS StartEvents(PPPOE_SERVICE* service) {
  EFI_STATUS status =
      gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnReceived, service, &service->ReceiveToken.Event);
  if (EFI_ERROR(status)) return status;
  status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnTick, service, &service->TimerEvent);
  if (EFI_ERROR(status)) return (DebugPrint(DebugLevel::Error, "CreateEvent() = %r\n", status), status);
  status = gBS->SetTimer(service->TimerEvent, TimerPeriodic, kTickPeriod);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Set Timer Error, %r\n", status);
  return status;
}

EFI_STATUS EFIAPI PppoeDeviceHandle(NET_PPPOE_PROTOCOL*, UINTN* HandleCount, EFI_HANDLE** HandleBuffer) {
  const EFI_STATUS status =
      gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID*>(&EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID),
                              nullptr, HandleCount, HandleBuffer);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Error: Locate Handle Buffer = %r\n", status);
  return status;
}

EFI_STATUS EFIAPI PppoeInit(NET_PPPOE_PROTOCOL* This, EFI_HANDLE ControllerHandle, PPPOE_SERVICE** Service,
                            PPPOE_CONFIG* Config) {
  DebugPrint(DebugLevel::Info, "PPPOE Start\n");
  if (!ControllerHandle || !Service || !Config) return EFI_ABORTED;
  Config->Login_Name[Ppp::kMaxLoginLength] = 0;
  Config->Login_Password[Ppp::kMaxLoginLength] = 0;
  Config->LoginNameLength = static_cast<UINT8>(std::strlen(Config->Login_Name));
  Config->LoginPasswordLength = static_cast<UINT8>(std::strlen(Config->Login_Password));
  auto* service = static_cast<PPPOE_SERVICE*>(PoolAllocZeroed(sizeof(PPPOE_SERVICE)));
  if (!service) return EFI_OUT_OF_RESOURCES;
  service->Controller = ControllerHandle;
  service->Config = Config;
  EFI_STATUS status = SetUpEnvironment(This, service);
  if (!EFI_ERROR(status)) {
    UINT8 mac[Pppoe::kMacSize];
    std::memcpy(mac, service->SnpMode.CurrentAddress.Addr, sizeof(mac));
    status = PppoeLinkInit(&service->Link, mac, Config->Login_Name, Config->Login_Password, Transmit, service);
  }
  if (!EFI_ERROR(status)) status = StartEvents(service);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "PPPOE Environment Init Fail = %r\n", status);
    Release(service);
    FreePool(service);
    return status;
  }
  *Service = service;
  DebugPrint(DebugLevel::Info, "PPPOE Environment Success\n");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PppoeDiscovery(NET_PPPOE_PROTOCOL*, PPPOE_SERVICE* Service) {
  if (!Service) return EFI_INVALID_PARAMETER;
  PppoeStartDiscovery(&Service->Link);
  DebugPrint(DebugLevel::Info, "PPPOE Pre Receive\n");
  if (Service->ReceivePending) {
    DebugPrint(DebugLevel::Info, "EFI ALREADY STARTED\n");
  } else if (const EFI_STATUS status = ArmReceive(Service); EFI_ERROR(status)) {
    PPPOETerminate(&Service->Link);
    return status;
  }
  WaitFor(Service, [&] { return Service->Link.PPPOEState == Pppoe::kSession; });
  if (Service->Link.PPPOEState != Pppoe::kSession) {
    DebugPrint(DebugLevel::Info, "Discovery fail\n");
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PublishSession(PPPOE_SERVICE* service) {
  PPPOE_SESSION_DATA* data = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(const_cast<EFI_GUID*>(&PPPOE_SESSION_DATA_PROTOCOL_GUID), nullptr,
                                          reinterpret_cast<void**>(&data));
  if (status == EFI_NOT_FOUND) {
    data = static_cast<PPPOE_SESSION_DATA*>(PoolAllocZeroed(sizeof(PPPOE_SESSION_DATA)));
    if (!data) return EFI_OUT_OF_RESOURCES;
    EFI_HANDLE handle = service->ImageHandle;
    status = gBS->InstallProtocolInterface(&handle, const_cast<EFI_GUID*>(&PPPOE_SESSION_DATA_PROTOCOL_GUID),
                                           EFI_NATIVE_INTERFACE, data);
    DebugPrint(DebugLevel::Info, "VemoPppoeData InstallProtocolInterface Status=%r\n", status);
    if (EFI_ERROR(status)) return (FreePool(data), status);
  } else if (EFI_ERROR(status)) {
    return (DebugPrint(DebugLevel::Error, "VemoPppoeData LocateProtocol fail Status=%r\n", status), status);
  }
  const PPPOE_LINK& link = service->Link;
  std::memcpy(data->ClientAddress, link.ClientMac, Pppoe::kMacSize);
  std::memcpy(data->ServerAddress, link.ServerMac, Pppoe::kMacSize);
  data->Padding = 0;
  data->EtherType = Pppoe::kEtherSession;
  data->VerType = Pppoe::kVerType;
  data->Code = Pppoe::kSessionData;
  data->SessionId = static_cast<UINT16>(link.SessionId >> 8 | link.SessionId << 8);
  data->Protocol = Ppp::kIpv4;
  data->Connected = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PppoeSession(NET_PPPOE_PROTOCOL*, PPPOE_SERVICE* Service, EFI_IPv4_ADDRESS* ClientIp,
                               EFI_IPv4_ADDRESS* DnsServer) {
  DebugPrint(DebugLevel::Info, "PPPOE Session Phase start\n");
  if (!Service || !ClientIp || !DnsServer) return EFI_INVALID_PARAMETER;
  PPPOE_LINK& link = Service->Link;
  if (link.PPPOEState != Pppoe::kSession) return EFI_NOT_READY;
  const EFI_STATUS status = PppStartLink(&link);
  if (EFI_ERROR(status)) return status;
  WaitFor(Service, [&] { return link.IpcpOpened != FALSE; });
  PppoeLinkWipe(&link);  // no further use of the password in this session
  switch (link.ResultCode) {
    case Pppoe::kNone: break;
    case Pppoe::kPapFailed: return (DebugPrint(DebugLevel::Info, "PAP_FAIL\n"), EFI_INVALID_PARAMETER);
    case Pppoe::kChapFailed: return (DebugPrint(DebugLevel::Info, "CHAP_FAIL\n"), EFI_INVALID_PARAMETER);
    case Pppoe::kLcpFailed: return (DebugPrint(DebugLevel::Info, "LCP_FAIL\n"), EFI_UNSUPPORTED);
    default: return (DebugPrint(DebugLevel::Info, "IPCP_FAIL\n"), EFI_UNSUPPORTED);
  }
  *ClientIp = link.AssignedAddress;
  *DnsServer = link.AssignedDns;
  DebugPrint(DebugLevel::Info, "!!PPP Connect IpConfig!!\n");
  const EFI_STATUS published = PublishSession(Service);
  if (EFI_ERROR(published)) DebugPrint(DebugLevel::Error, "Init_MnpConfig = %r\n", published);
  return published;
}

EFI_STATUS EFIAPI PppoeStop(NET_PPPOE_PROTOCOL*, PPPOE_SERVICE* Service) {
  DebugPrint(DebugLevel::Info, "PPPOE_Stop start\n");
  if (!Service) return EFI_INVALID_PARAMETER;
  PPPOE_SESSION_DATA* data = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID*>(&PPPOE_SESSION_DATA_PROTOCOL_GUID), nullptr,
                                     reinterpret_cast<void**>(&data)))) {
    data->Connected = 0;
  }
  DebugPrint(DebugLevel::Info, "PPPOE Stop\n");
  PPPOETerminate(&Service->Link);
  Release(Service);
  MemWipe(Service, sizeof(*Service));
  FreePool(Service);
  return EFI_SUCCESS;
}

}  // namespace

NET_PPPOE_PROTOCOL gNetPppoeProtocol = {nullptr,        nullptr,      PppoeDeviceHandle, PppoeInit,
                                        PppoeDiscovery, PppoeSession, PppoeStop};
