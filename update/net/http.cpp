#include "update/net/http.h"

#include <cstring>

#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "update/net/dns.h"
#include "update/net/http_message.h"
#include "update/update_index.h"

namespace {

constexpr UINT8 kTimeToLive = 128;
constexpr UINTN kHeaderBufferSize = kHttpReceiveBufferSize;

HTTP_SESSION* gSession;
CHAR8 gRequest[kHttpRequestBufferSize];
UINT64 gProgressTotal;
UINT64 gProgressReceived;
// The response header as it arrives, for a header that spans segments.
UINT8 gHeader[kHeaderBufferSize];
volatile UINT8 gIdleFlag;
void (*gReceiveListener)();

void EFIAPI OnConnect(EFI_EVENT, void* context) { static_cast<HTTP_SESSION*>(context)->ConnectFlag = 1; }
void EFIAPI OnTransmit(EFI_EVENT, void* context) { static_cast<HTTP_SESSION*>(context)->TxFlag = 1; }
void EFIAPI OnReceive(EFI_EVENT, void* context) { static_cast<HTTP_SESSION*>(context)->RxFlag = 1; }
void EFIAPI OnClose(EFI_EVENT, void* context) { static_cast<HTTP_SESSION*>(context)->CloseFlag = 1; }
void EFIAPI OnIdle(EFI_EVENT, void*) { gIdleFlag = 1; }

// Polls until the flag is set; false when the server made no progress for kHttpIdleTimeout,
// in which case the token is cancelled so that TCP4 no longer completes it.
bool WaitForFlag(HTTP_SESSION* session, volatile UINT8* flag, EFI_TCP4_COMPLETION_TOKEN* token) {
  EFI_EVENT timer = nullptr;
  if (EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnIdle, nullptr, &timer))) return false;
  gIdleFlag = 0;
  gBS->SetTimer(timer, TimerRelative, kHttpIdleTimeout);
  while (!*flag && !gIdleFlag) session->Tcp4->Poll(session->Tcp4);
  gBS->SetTimer(timer, TimerCancel, 0);
  gBS->CloseEvent(timer);
  if (*flag) return true;
  DebugPrint(DebugLevel::Error, "HTTP: the server stalled\n");
  session->Tcp4->Cancel(session->Tcp4, token);
  return false;
}

void CloseChild(HTTP_CONTEXT* context, HTTP_SESSION* session) {
  DebugPrint(DebugLevel::Info, "Debug: Close TCP4 Protocol\n");
  EFI_STATUS status = gBS->CloseProtocol(session->TcpInstanceHandle, &EFI_TCP4_PROTOCOL_GUID, context->ImageHandle,
                                         session->TcpInstanceHandle);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "gBS->CloseProtocol(Tcp4) = %r\n", status);
  DebugPrint(DebugLevel::Info, "Debug: Destroy child\n");
  status = session->Tcp4Sb->DestroyChild(session->Tcp4Sb, session->TcpInstanceHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "TcpSb->DestroyChild() = %r\n", status);
  } else {
    DebugPrint(DebugLevel::Info, "Debug: Destroy child success\n");
  }
  session->TcpInstanceHandle = nullptr;
  session->Tcp4 = nullptr;
}

EFI_STATUS OpenChild(HTTP_CONTEXT* context, HTTP_SESSION* session, EFI_HANDLE device) {
  DebugPrint(DebugLevel::Info, "Locate Tcp4 Binding Protocol\n");
  EFI_STATUS status =
      gBS->HandleProtocol(device, &EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, reinterpret_cast<void**>(&session->Tcp4Sb));
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Locate Tcp4 Binding Protocol Fail\n"), status;
  DebugPrint(DebugLevel::Info, "Create Tcp Instance\n");
  session->TcpInstanceHandle = nullptr;
  status = session->Tcp4Sb->CreateChild(session->Tcp4Sb, &session->TcpInstanceHandle);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Create Tcp Instance Fail\n"), status;
  DebugPrint(DebugLevel::Info, "Open Tcp Protocol\n");
  status =
      gBS->OpenProtocol(session->TcpInstanceHandle, &EFI_TCP4_PROTOCOL_GUID, reinterpret_cast<void**>(&session->Tcp4),
                        context->ImageHandle, session->TcpInstanceHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Open Tcp Protocol Fail\n");
  return status;
}

void CloseEvents(HTTP_SESSION* session) {
  EFI_EVENT* events[] = {&session->ConnectionToken.CompletionToken.Event, &session->TransmitToken.CompletionToken.Event,
                         &session->ReceiveToken.CompletionToken.Event, &session->CloseToken.CompletionToken.Event};
  for (EFI_EVENT* event : events) {
    if (*event) gBS->CloseEvent(*event);
    *event = nullptr;
  }
}

EFI_STATUS InitializeInstanceData(HTTP_SESSION* session) {
  const struct {
    EFI_EVENT* event;
    EFI_EVENT_NOTIFY notify;
  } events[] = {{&session->ConnectionToken.CompletionToken.Event, session->ConnectCallback},
                {&session->TransmitToken.CompletionToken.Event, session->TransmitCallback},
                {&session->ReceiveToken.CompletionToken.Event, session->ReceiveCallback},
                {&session->CloseToken.CompletionToken.Event, session->CloseCallback}};
  EFI_STATUS status = EFI_SUCCESS;
  for (const auto& e : events) {
    status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, e.notify, session, e.event);
    if (EFI_ERROR(status)) break;
  }
  if (!EFI_ERROR(status) && !session->ReceiveBuffer) {
    session->ReceiveBuffer = static_cast<UINT8*>(PoolAllocZeroed(kHttpReceiveBufferSize + 1));
    if (!session->ReceiveBuffer) status = EFI_OUT_OF_RESOURCES;
  }
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "InitializeInstanceData() error, close events\n");
    FreePoolAndClear(&session->ReceiveBuffer);
    CloseEvents(session);
    return status;
  }
  session->TxData.Push = TRUE;
  session->TxData.Urgent = FALSE;
  session->ReceiveToken.Packet.RxData = &session->RxData;
  session->ReceiveToken.CompletionToken.Status = EFI_NOT_READY;
  session->CloseToken.AbortOnClose = FALSE;
  return EFI_SUCCESS;
}

EFI_STATUS Configure(HTTP_CONTEXT* context, HTTP_SESSION* session) {
  if (!context->Tcp4CfgData) {
    context->Tcp4CfgData = static_cast<EFI_TCP4_CONFIG_DATA*>(PoolAllocZeroed(sizeof(EFI_TCP4_CONFIG_DATA)));
    if (!context->Tcp4CfgData) return EFI_OUT_OF_RESOURCES;
  }
  EFI_TCP4_OPTION options = {};
  options.ReceiveBufferSize = 0xFFFF;
  options.SendBufferSize = 0xFFFF;
  options.MaxSynBackLog = 5;
  options.ConnectionTimeout = 15;
  options.DataRetries = 12;
  options.FinTimeout = 2;
  options.TimeWaitTimeout = 1;
  options.KeepAliveProbes = 6;
  options.KeepAliveTime = 7200;
  options.KeepAliveInterval = 30;
  options.EnableNagle = TRUE;
  EFI_TCP4_CONFIG_DATA* const config = context->Tcp4CfgData;
  config->TypeOfService = 0;
  config->TimeToLive = kTimeToLive;
  config->AccessPoint = {FALSE, session->StationAddress, session->SubnetMask, 0, gUpdateServerAddress, kHttpPort, TRUE};
  config->ControlOption = &options;
  const UINT8* remote = gUpdateServerAddress.Addr;
  DebugPrint(DebugLevel::Info, "RemoteAddr = %d.%d.%d.%d \n", remote[0], remote[1], remote[2], remote[3]);
  DebugPrint(DebugLevel::Info, "RemotePort = %d\n", kHttpPort);
  const EFI_STATUS status = session->Tcp4->Configure(session->Tcp4, config);
  config->ControlOption = nullptr;  // the options lived only for the call
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "TCP Configure Fail\n");
  return status;
}

EFI_STATUS InstallRoutes(EFI_TCP4_PROTOCOL* tcp4, const EFI_IP4_IPCONFIG_DATA* config) {
  DebugPrint(DebugLevel::Info, "HTTP Route\n");
  DebugPrint(DebugLevel::Info, "RouteTableSize=%x\n", config->RouteTableSize);
  for (UINT32 i = 0; i < config->RouteTableSize && config->RouteTable; ++i) {
    EFI_IP4_ROUTE_TABLE route = config->RouteTable[i];
    UINT32 subnet, mask, gateway;
    std::memcpy(&subnet, route.SubnetAddress.Addr, sizeof(subnet));
    std::memcpy(&mask, route.SubnetMask.Addr, sizeof(mask));
    std::memcpy(&gateway, route.GatewayAddress.Addr, sizeof(gateway));
    if (gateway == 0) continue;
    const EFI_STATUS status = tcp4->Routes(tcp4, FALSE, &route.SubnetAddress, &route.SubnetMask, &route.GatewayAddress);
    if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "TCP Add Route Fail, Status = %r\n", status), status;
    DebugPrint(DebugLevel::Info, "SubnetAddress[%x]=%x\n", i, subnet);
    DebugPrint(DebugLevel::Info, "SubnetMask[%x]=%x\n", i, mask);
    DebugPrint(DebugLevel::Info, "GatewayAddress[%x]=%x\n", i, gateway);
  }
  return EFI_SUCCESS;
}

EFI_STATUS Connect(HTTP_CONTEXT* context, HTTP_SESSION* session) {
  EFI_STATUS status = OpenChild(context, session, session->Device);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Open Tcp4 Protocol Fail\n"), status;
  DebugPrint(DebugLevel::Info, "Initialize Instance Data\n");
  status = InitializeInstanceData(session);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "Initialize Instance Data Fail\n");
    CloseChild(context, session);
    return status;
  }
  DebugPrint(DebugLevel::Info, "Configure Instance\n");
  status = Configure(context, session);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Configure Instance Fail\n"), status;
  if (context->RouteConfig) {
    status = InstallRoutes(session->Tcp4, context->RouteConfig);
    if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "HTTP add route table fail\n"), status;
  }
  DebugPrint(DebugLevel::Info, "TCP Connect\n");
  session->ConnectFlag = 0;
  status = session->Tcp4->Connect(session->Tcp4, &session->ConnectionToken);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Connect to Server Fail\n"), status;
  DebugPrint(DebugLevel::Info, "Tcp4->Connect success\n");
  if (!WaitForFlag(session, &session->ConnectFlag, &session->ConnectionToken.CompletionToken)) return EFI_TIMEOUT;
  session->ConnectFlag = 0;
  status = session->ConnectionToken.CompletionToken.Status;
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Connect to Flag Fail=%r\n", status), status;
  DebugPrint(DebugLevel::Info, "HTTP Start\n");
  return EFI_SUCCESS;
}

// A keep-alive connection that the server has closed while idle is opened once more.
EFI_STATUS EnsureConnected(HTTP_CONTEXT* context, HTTP_SESSION* session) {
  EFI_TCP4_CONNECTION_STATE state = Tcp4StateClosed;
  session->Tcp4->GetModeData(session->Tcp4, &state, nullptr, nullptr, nullptr, nullptr);
  if (state == Tcp4StateEstablished) return EFI_SUCCESS;
  DebugPrint(DebugLevel::Info, "HTTP: the server closed the connection, connecting again\n");
  session->CloseToken.AbortOnClose = TRUE;
  session->CloseFlag = 0;
  if (!EFI_ERROR(session->Tcp4->Close(session->Tcp4, &session->CloseToken))) {
    WaitForFlag(session, &session->CloseFlag, &session->CloseToken.CompletionToken);
  }
  session->CloseFlag = 0;
  CloseEvents(session);
  CloseChild(context, session);
  return Connect(context, session);
}

EFI_STATUS HttpTransmit(HTTP_SESSION* session, UINTN length) {
  DebugPrint(DebugLevel::Info, "TransferData = %a\n", gRequest);
  session->TxData.DataLength = static_cast<UINT32>(length);
  DebugPrint(DebugLevel::Info, "Tcp4pack->TxData.DataLength = %d\n", session->TxData.DataLength);
  session->TxData.FragmentCount = 1;
  session->TxData.FragmentTable[0] = {static_cast<UINT32>(length), gRequest};
  session->TransmitToken.Packet.TxData = &session->TxData;
  session->TransmitToken.CompletionToken.Status = EFI_NOT_READY;
  EFI_STATUS status = session->Tcp4->Transmit(session->Tcp4, &session->TransmitToken);
  DebugPrint(DebugLevel::Info, "HttpTransmit Status = %r\n", status);
  if (!EFI_ERROR(status) && session->TxFlag) {
    DebugPrint(DebugLevel::Info, "Tcp4pack->TxFlag set\n");
    session->TxFlag = 0;
    status = session->TransmitToken.CompletionToken.Status;
    DebugPrint(DebugLevel::Info, "Tcp4pack->TransmitToken.CompletionToken.Status = %X\n", status);
  }
  return status;
}

EFI_STATUS ArmReceive(HTTP_SESSION* session) {
  session->RxData.UrgentFlag = FALSE;
  session->RxData.DataLength = kHttpReceiveBufferSize;
  session->RxData.FragmentCount = 1;
  session->RxData.FragmentTable[0] = {static_cast<UINT32>(kHttpReceiveBufferSize), session->ReceiveBuffer};
  session->ReceiveToken.Packet.RxData = &session->RxData;
  session->ReceiveToken.CompletionToken.Status = EFI_NOT_READY;
  session->RxFlag = 0;
  return session->Tcp4->Receive(session->Tcp4, &session->ReceiveToken);
}

// The state of one response while its segments arrive.
struct RESPONSE {
  UINTN HeaderBytes;
  bool HaveHeader;
  bool Discard;  // no Content-Length: read until the server closes
  UINT64 Expected;
  UINT8* Body;
  UINT64 Size;
};

// Takes one received segment; kHttpFailure ends the response, EFI_SUCCESS asks for more or
// reports a complete body (Size == Expected).
EFI_STATUS TakeSegment(RESPONSE* response, const UINT8* bytes, UINTN length) {
  if (!response->HaveHeader) {
    const UINTN room = kHeaderBufferSize - response->HeaderBytes;
    const UINTN take = length < room ? length : room;
    std::memcpy(gHeader + response->HeaderBytes, bytes, take);
    const UINTN before = response->HeaderBytes;
    response->HeaderBytes += take;
    HTTP_RESPONSE_HEADER header;
    const EFI_STATUS status = HttpParseResponseHeader(Bytes(gHeader, response->HeaderBytes), &header);
    if (status == EFI_NOT_READY) {
      if (response->HeaderBytes == kHeaderBufferSize)
        return DebugPrint(DebugLevel::Error, "HTTP header too long\n"), kHttpFailure;
      return EFI_SUCCESS;
    }
    if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "HTTP bad response header\n"), kHttpFailure;
    DebugPrint(DebugLevel::Info, "GetResponseCode 2 code = %d\n", header.StatusCode);
    if (header.StatusCode != kHttpStatusOk) return kHttpFailure;
    DebugPrint(DebugLevel::Info, "MediaDataSize = %d\n", static_cast<INT32>(header.ContentLength));
    response->HaveHeader = true;
    response->Discard = header.ContentLength < 0;
    response->Expected = response->Discard ? 0 : static_cast<UINT64>(header.ContentLength);
    if (!response->Discard) {
      // The whole body at once, with a terminating zero for text bodies such as the index.
      response->Body = static_cast<UINT8*>(PoolAllocZeroed(response->Expected + 1));
      if (!response->Body) return kHttpFailure;
    }
    const UINTN bodyStart = header.HeaderLength - before;
    bytes += bodyStart;
    length -= bodyStart;
  }
  if (response->Discard) return EFI_SUCCESS;
  const UINT64 room = response->Expected - response->Size;
  const UINTN take = length < room ? length : static_cast<UINTN>(room);
  std::memcpy(response->Body + response->Size, bytes, take);
  response->Size += take;
  gProgressTotal = response->Expected;
  gProgressReceived = response->Size;
  return EFI_SUCCESS;
}

bool Complete(const RESPONSE& response) {
  return response.HaveHeader && !response.Discard && response.Size >= response.Expected;
}

EFI_STATUS EFIAPI HttpDeviceHandle(NET_HTTP_PROTOCOL* This, UINTN* HandleCount, EFI_HANDLE** HandleBuffer) {
  const EFI_STATUS status =
      gBS->LocateHandleBuffer(ByProtocol, &EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, nullptr, HandleCount, HandleBuffer);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Locate Handle Buffer = %r\n", status);
  return status;
}

EFI_STATUS EFIAPI HttpTextToIPv4(const CHAR16* Text, EFI_IPv4_ADDRESS* Address) { return TextToIPv4(Text, Address); }

EFI_STATUS EFIAPI HttpInit(NET_HTTP_PROTOCOL* This, HTTP_CONTEXT** Context, EFI_IPv4_ADDRESS* StationAddress,
                           EFI_IPv4_ADDRESS* SubnetMask) {
  DebugPrint(DebugLevel::Info, "HTTP Init Start\n");
  auto* context = static_cast<HTTP_CONTEXT*>(PoolAllocZeroed(sizeof(HTTP_CONTEXT)));
  if (!context) return DebugPrint(DebugLevel::Error, "Allocate memory fail\n"), EFI_OUT_OF_RESOURCES;
  auto* session = static_cast<HTTP_SESSION*>(PoolAllocZeroed(sizeof(HTTP_SESSION)));
  if (!session) return FreePool(context), EFI_OUT_OF_RESOURCES;
  session->ConnectCallback = OnConnect;
  session->TransmitCallback = OnTransmit;
  session->ReceiveCallback = OnReceive;
  session->CloseCallback = OnClose;
  session->RemotePort = kHttpPort;
  session->StationAddress = *StationAddress;
  session->SubnetMask = *SubnetMask;
  context->Session = session;
  context->ImageHandle = This->ImageHandle;
  context->InterfaceHandle = This->InterfaceHandle;
  gSession = session;
  *Context = context;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HttpConnect(NET_HTTP_PROTOCOL* This, EFI_HANDLE DeviceHandle, EFI_IP4_IPCONFIG_DATA* RouteConfig,
                              HTTP_CONTEXT* Context) {
  if (!DeviceHandle) return EFI_ABORTED;
  DebugPrint(DebugLevel::Info, "HTTP Connect\n");
  Context->RouteConfig = RouteConfig;
  DebugPrint(DebugLevel::Info, "Open Protocol\n");
  Context->Session->Device = DeviceHandle;
  DebugPrint(DebugLevel::Info, "DeviceHandle=%x\n", DeviceHandle);
  return Connect(Context, Context->Session);
}

EFI_STATUS EFIAPI GetIndexFile(NET_HTTP_PROTOCOL* This, HTTP_CONTEXT* Context, const CHAR8* Host, const CHAR8* Path) {
  EFI_STATUS status = HTTP_GET(Context, Host, Path);
  DebugPrint(DebugLevel::Info, "GET_Idx Status = %r\n", status);
  if (status != EFI_SUCCESS) return DebugPrint(DebugLevel::Error, "HTTP_GET cmd fail\n"), status;
  void* body = nullptr;
  UINT64 size = 0;
  status = HTTP_RecieveFile(Context, Context->Session, &body, &size);
  DebugPrint(DebugLevel::Info, "HTTP_RecieveFile end, Status = %r\n", status);
  DebugPrint(DebugLevel::Info, "contentBufferSize = %d\n", static_cast<UINT32>(size));
  if (status != EFI_SUCCESS) return status;

  FreeUpdateIndex(Context->IdexDataptr);
  Context->IdexDataptr = nullptr;
  AnalyzeIdx(Context, static_cast<const CHAR8*>(body), static_cast<UINTN>(size), &Context->IdexDataptr);
  FreePool(body);
  if (!Context->IdexDataptr) return EFI_OUT_OF_RESOURCES;
  const UPDATE_INDEX_ENTRY& newest = Context->IdexDataptr[0];
  DebugPrint(DebugLevel::Info, "Final (HTTPptr->IdexDataptr)->Module_name = %s\n", newest.Module_name);
  DebugPrint(DebugLevel::Info, "Final (HTTPptr->IdexDataptr)->Version = %04d\n", static_cast<UINT32>(newest.Version));
  DebugPrint(DebugLevel::Info, "Final (HTTPptr->IdexDataptr)->ROMPath = %s\n", newest.ROMPath);
  DebugPrint(DebugLevel::Info, "Final (HTTPptr->IdexDataptr)->Name = %s\n", newest.Name);
  return status;
}

EFI_STATUS EFIAPI HttpDisconnect(NET_HTTP_PROTOCOL* This, HTTP_CONTEXT* Context) {
  HTTP_SESSION* const session = Context->Session;
  DebugPrint(DebugLevel::Info, "HTTP Disconnect\n");
  session->CloseToken.AbortOnClose = FALSE;
  session->CloseFlag = 0;
  EFI_STATUS status = session->Tcp4->Close(session->Tcp4, &session->CloseToken);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "HTTP Close Fail: %r\n", status), status;
  if (!WaitForFlag(session, &session->CloseFlag, &session->CloseToken.CompletionToken)) return EFI_TIMEOUT;
  session->CloseFlag = 0;
  status = session->CloseToken.CompletionToken.Status;
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "HTTP Close Flag Fail: %r\n", status), status;
  CloseChild(Context, session);
  return EFI_SUCCESS;
}

}  // namespace

const NET_HTTP_PROTOCOL gNetHttpProtocolTemplate = {
    nullptr,  nullptr,     nullptr,      HttpDeviceHandle, HttpTextToIPv4,
    HttpInit, HttpConnect, GetIndexFile, nullptr,          HttpDisconnect,
};

EFI_STATUS EFIAPI GetProgress(void* This, UINT64* Total, UINT64* Received) {
  *Total = gProgressTotal;
  *Received = gProgressReceived;
  return EFI_SUCCESS;
}

void HttpSetReceiveListener(void (*Listener)()) { gReceiveListener = Listener; }

EFI_STATUS HTTP_GET(HTTP_CONTEXT* Context, const CHAR8* Host, const CHAR8* Path) {
  HTTP_SESSION* const session = Context->Session;
  UINTN length = 0;
  if (EFI_ERROR(HttpBuildGet(Host, Path, gRequest, &length))) {
    DebugPrint(DebugLevel::Error, "GET: path or host refused\n");
    return kHttpFailure;
  }
  if (!session->Tcp4 || EFI_ERROR(EnsureConnected(Context, session)) || EFI_ERROR(HttpTransmit(session, length))) {
    DebugPrint(DebugLevel::Error, "GET Fail\n");
    return kHttpFailure;
  }
  return EFI_SUCCESS;
}

EFI_STATUS HTTP_RecieveFile(HTTP_CONTEXT* Context, HTTP_SESSION* Session, void** Buffer, UINT64* Size) {
  DebugPrint(DebugLevel::Info, "HTTP ReceiveFile1\n");
  *Buffer = nullptr;
  *Size = 0;
  EFI_STATUS status = ArmReceive(Session);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "HTTP Receive Fail: %r\n", status), kHttpFailure;

  RESPONSE response = {};
  while (true) {
    if (!WaitForFlag(Session, &Session->RxFlag, &Session->ReceiveToken.CompletionToken)) {
      status = kHttpFailure;
      break;
    }
    Session->RxFlag = 0;
    status = Session->ReceiveToken.CompletionToken.Status;
    if (status == EFI_CONNECTION_FIN) break;
    if (EFI_ERROR(status)) {
      DebugPrint(DebugLevel::Error, "Fail6\n");
      status = kHttpFailure;
      break;
    }
    const UINTN length = Session->RxData.FragmentTable[0].FragmentLength;
    Session->ReceiveBuffer[length <= kHttpReceiveBufferSize ? length : kHttpReceiveBufferSize] = 0;
    status = TakeSegment(&response, Session->ReceiveBuffer, length <= kHttpReceiveBufferSize ? length : 0);
    if (gReceiveListener != nullptr) gReceiveListener();
    if (status != EFI_SUCCESS || Complete(response)) break;
    status = ArmReceive(Session);
    if (status == EFI_CONNECTION_FIN) break;
    if (EFI_ERROR(status)) {
      DebugPrint(DebugLevel::Error, "Fail1\n");
      status = kHttpFailure;
      break;
    }
  }
  DebugPrint(DebugLevel::Info, "ReceiveFile fin, Status = %r\n", status);
  gProgressTotal = 0;
  gProgressReceived = 0;
  if (status == EFI_SUCCESS) {
    *Buffer = response.Body;
    *Size = response.Size;
  } else {
    FreePool(response.Body);
  }
  return status;
}
