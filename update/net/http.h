// The update's HTTP client: one TCP4 connection to port 80 of the update server, on which the
// index and then the archive are fetched with one GET each.
#pragma once

#include "uefi/base.h"
#include "uefi/boot_services.h"
#include "uefi/protocol/ip4_config.h"
#include "uefi/protocol/service_binding.h"
#include "uefi/protocol/tcp4.h"

struct UPDATE_INDEX_ENTRY;

constexpr EFI_GUID NET_HTTP_PROTOCOL_GUID = {
    0x91B026B9, 0x6411, 0x4E82, {0x84, 0x26, 0x3A, 0xB1, 0x7C, 0x27, 0xFC, 0x56}};
constexpr EFI_GUID NET_DOWNLOAD_PROTOCOL_GUID = {
    0xF43B7AC1, 0xF230, 0x4037, {0xB2, 0x08, 0x09, 0x5D, 0x64, 0x85, 0x8C, 0xB6}};

constexpr UINT16 kHttpPort = 80;
constexpr UINTN kHttpReceiveBufferSize = 4096;
// A wait for the server (connect, a segment of a response, close) gives up after this long
// without progress, in 100 ns units.
constexpr UINT64 kHttpIdleTimeout = 300000000;
// The failure result of HTTP_GET and HTTP_RecieveFile.
constexpr EFI_STATUS kHttpFailure = static_cast<EFI_STATUS>(-1);

struct HTTP_SESSION {
  EFI_EVENT_NOTIFY ConnectCallback;
  EFI_EVENT_NOTIFY TransmitCallback;
  EFI_EVENT_NOTIFY ReceiveCallback;
  EFI_EVENT_NOTIFY CloseCallback;
  EFI_TCP4_PROTOCOL* Tcp4;
  EFI_HANDLE TcpInstanceHandle;
  EFI_SERVICE_BINDING_PROTOCOL* Tcp4Sb;
  EFI_TCP4_CONNECTION_TOKEN ConnectionToken;
  EFI_TCP4_IO_TOKEN TransmitToken;
  EFI_TCP4_IO_TOKEN ReceiveToken;
  EFI_TCP4_TRANSMIT_DATA TxData;
  EFI_TCP4_RECEIVE_DATA RxData;
  EFI_TCP4_CLOSE_TOKEN CloseToken;
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  volatile UINT8 ConnectFlag;
  volatile UINT8 TxFlag;
  volatile UINT8 RxFlag;
  volatile UINT8 CloseFlag;
  UINT16 RemotePort;
  UINT8* ReceiveBuffer;  // kHttpReceiveBufferSize bytes and a terminating zero
  EFI_HANDLE Device;     // the device of the connection, for a second connection
};

struct HTTP_CONTEXT {
  EFI_IP4_IPCONFIG_DATA* RouteConfig;  // routes to install after configuration, or null
  // The download: the image, the received archive and the name the copy is saved under.
  void* Rom;
  UINTN RomSize;
  void* ZipBuffer;
  UINTN zipRomSize;
  CHAR16* outFileName;
  HTTP_SESSION* Session;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  UPDATE_INDEX_ENTRY* IdexDataptr;  // the update index; entry 0 is the newest release
  UINT32 IndexRecordCount;          // complete records in the index
  EFI_TCP4_CONFIG_DATA* Tcp4CfgData;
};

struct NET_HTTP_PROTOCOL;
struct NET_HTTP_PROTOCOL {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  HTTP_CONTEXT* Context;
  EFI_STATUS(EFIAPI* DeviceHandle)(NET_HTTP_PROTOCOL* This, UINTN* HandleCount, EFI_HANDLE** HandleBuffer);
  EFI_STATUS(EFIAPI* TextToIPv4)(const CHAR16* Text, EFI_IPv4_ADDRESS* Address);
  EFI_STATUS(EFIAPI* HTTPInit)
  (NET_HTTP_PROTOCOL* This, HTTP_CONTEXT** Context, EFI_IPv4_ADDRESS* StationAddress, EFI_IPv4_ADDRESS* SubnetMask);
  EFI_STATUS(EFIAPI* HTTPConnect)
  (NET_HTTP_PROTOCOL* This, EFI_HANDLE DeviceHandle, EFI_IP4_IPCONFIG_DATA* RouteConfig, HTTP_CONTEXT* Context);
  EFI_STATUS(EFIAPI* GetIndexFile)
  (NET_HTTP_PROTOCOL* This, HTTP_CONTEXT* Context, const CHAR8* Host, const CHAR8* Path);
  void* Reserved;
  EFI_STATUS(EFIAPI* HTTPDisconnect)(NET_HTTP_PROTOCOL* This, HTTP_CONTEXT* Context);
};

// The protocol's functions, for the instance that the update installs.
extern const NET_HTTP_PROTOCOL gNetHttpProtocolTemplate;

// The bytes of the response body being received: (Content-Length, received so far); both 0
// when no body is being received. The member of the download protocol.
EFI_STATUS EFIAPI GetProgress(void* This, UINT64* Total, UINT64* Received);

// Called at the caller's TPL after each segment of a response body is taken, so that the
// caller can show progress while the body arrives; null for none.
void HttpSetReceiveListener(void (*Listener)());

// Sends one GET for Path on the connection (opened once more when the server has closed it
// while idle); 0 when the request was handed to TCP4, else kHttpFailure.
EFI_STATUS HTTP_GET(HTTP_CONTEXT* Context, const CHAR8* Host, const CHAR8* Path);
// Receives one response body into a new pool buffer of *Size bytes and a terminating zero
// (owned by the caller). EFI_SUCCESS; EFI_CONNECTION_FIN when the server closed before the body
// was complete; kHttpFailure for any other failure (a status other than 200, a malformed or
// over-long header, a stall).
EFI_STATUS HTTP_RecieveFile(HTTP_CONTEXT* Context, HTTP_SESSION* Session, void** Buffer, UINT64* Size);
