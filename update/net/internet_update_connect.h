// The Internet update's connection and fetch sequence, which the page's buttons run: install the
// update's network protocols, bring the link up (DHCP lease, PPPoE session or typed addresses)
// on the first network device and else on the second, resolve the update server (a timed-out
// answer is asked again of the fallback resolver), fetch the index, compare its best release
// with the running firmware, and download the archive. Every failure ends in the failure
// display of internet_update.h; what the page shows otherwise goes through the view seam.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/ip4_config.h"
#include "update/net/dhcp_link.h"
#include "update/net/dns.h"
#include "update/net/download.h"
#include "update/net/http.h"
#include "update/net/internet_update.h"
#include "update/net/ppp/pppoe.h"

constexpr EFI_GUID FTM_ACTIVE_FLAG_VARIABLE_GUID = {
    0x4034591C, 0x48EA, 0x4CDC, {0x86, 0x4F, 0xE7, 0xCB, 0x61, 0xCF, 0xD0, 0xF2}};

// The five protocol interfaces the sequence calls. InstallNetworkProtocols fills them with the
// driver's own instances; a test may point them at others.
struct NET_UPDATE_PROTOCOLS {
  NET_DNS_PROTOCOL* Dns;
  NET_HTTP_PROTOCOL* Http;
  NET_PPPOE_PROTOCOL* Pppoe;
  NET_CABLE_PROTOCOL* Cable;
  NET_DOWNLOAD_PROTOCOL* Download;
};

// Index into NET_LINK_STATE's handle buffers, by the protocol whose DeviceHandle filled it.
namespace NetDevices {
constexpr UINTN Dhcp = 0;
constexpr UINTN Pppoe = 1;
constexpr UINTN Dns = 2;
constexpr UINTN Http = 3;
}  // namespace NetDevices

// A DNS answer that times out is asked again of the fallback resolver this many times.
constexpr UINT8 kNetDnsMaxRetries = 2;
constexpr UINTN kNetHostCapacity = 64;  // characters of a server's host name, with the zero
constexpr UINTN kNetFileNameCapacity = 100;

struct NET_UPDATE_SETTINGS {
  NET_LINK_STATE Link;  // connection type, connected, the PPPoE service, the handle buffers
  NET_UPDATE_PROTOCOLS Protocols;
  EFI_HANDLE InterfaceHandle;  // where the protocols are installed; made by the first install
  UINT8 AdapterIndex;          // 0 or 1: the device of the connection
  EFI_IP4_IPCONFIG_DATA IpConfig;
  EFI_IPv4_ADDRESS HttpStationAddress, HttpSubnetMask, Gateway, DnsServer;
  // The account's texts as typed; narrowed into PppoeConfig for each PPPoE connection.
  const CHAR16* PppoeAccount;
  const CHAR16* PppoePassword;
  PPPOE_CONFIG PppoeConfig;
  EFI_IPv4_ADDRESS PppoeAddress, PppoeDns;
  CHAR8 ServerHost[kNetHostCapacity];
  CHAR8 DownloadPath[kInternetUpdateMaxPath + 1];
  CHAR16 DownloadName[kNetFileNameCapacity];  // the offered archive's name, for the page
  HTTP_CONTEXT* HttpContext;
  UINT8 DnsRetries;
};

// Installs the five protocols on the settings' interface handle (made by the first call; later
// calls find them there) and opens each by driver. The status of the last open.
EFI_STATUS InstallNetworkProtocols(NET_UPDATE_SETTINGS* Settings);

// The update server by FTMActiveFlag: the first of the build's hosts when the variable is
// missing or holds 1, else the second.
void InternetUpdateChooseServer(NET_UPDATE_SETTINGS* Settings);

// Brings the link of Settings->Link.ConnectionType up and connects to the update server. On
// success Connected is set; every failure is shown (kind Link before a device has a link,
// Connection after) and its status returned. Fixed addresses come from gUpdateFixedAddress.
EFI_STATUS InternetUpdateConnect(NET_UPDATE_SETTINGS* Settings);

// Fetches the index and offers its best release when it is newer than the running firmware:
// EFI_SUCCESS with DownloadPath and DownloadName set. EFI_ALREADY_STARTED when the firmware is
// up to date (shown, the link stays up); a failed fetch or a path that cannot be requested is
// shown and its status returned.
EFI_STATUS InternetUpdateFetchIndex(NET_UPDATE_SETTINGS* Settings);

// Downloads, unpacks and has the flash service accept the offered archive, showing progress
// every 100 ms; a failure is shown. On success *Image and *ImageSize are the accepted image.
EFI_STATUS InternetUpdateDownload(NET_UPDATE_SETTINGS* Settings, void** Image, UINT64* ImageSize);

// The download panel's OK: the download, then the accepted file goes through the flash utility's
// steps for a file (judged by the image's own service, confirmed, written).
EFI_STATUS InternetUpdateDownloadAndFlash(NET_UPDATE_SETTINGS* Settings);

// The running firmware's version as a number ("4023" is 4023).
UINT64 InternetUpdateRunningVersion();
