// An application that runs the Internet update's network path by DHCP on the platform's own
// stack, against the peers that the emulator test starts: a lease, the update host through the
// resolver, the index, and the newest archive, unpacked, checked and copied to the stick. Each
// stage writes one "net probe:" line to the debug output.
#include "board/standins/debug_route.h"
#include "build_settings.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "update/net/dhcp_link.h"
#include "update/net/dns.h"
#include "update/net/download.h"
#include "update/net/http.h"
#include "update/net/image_acceptance.h"
#include "update/net/internet_update.h"
#include "update/update_index.h"

namespace {

constexpr UINTN kHostLength = 64;
// The sample image the test serves starts with these bytes; the probe stands in for the flash
// service's judgement.
constexpr UINT8 kSampleMagic[] = {'V', 'E', 'M', 'O', 'C', 'A', 'P', '1'};

EFI_STATUS AcceptSample(std::span<const UINT8> image) {
  if (image.size() < sizeof(kSampleMagic)) return EFI_SECURITY_VIOLATION;
  for (UINTN i = 0; i < sizeof(kSampleMagic); ++i) {
    if (image[i] != kSampleMagic[i]) return EFI_SECURITY_VIOLATION;
  }
  return EFI_SUCCESS;
}

void ConnectAllControllers() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &handles))) return;
  for (UINTN i = 0; i < count; ++i) gBS->ConnectController(handles[i], nullptr, nullptr, TRUE);
  gBS->FreePool(handles);
}

EFI_STATUS Fail(const char* stage, EFI_STATUS status) {
  DebugPrint(DebugLevel::Error, "net probe: %a failed: %r\n", stage, status);
  return status;
}

bool ParseAddress(const char* text, EFI_IPv4_ADDRESS* address) {
  UINTN octet = 0;
  UINT32 value = 0;
  for (; *text != 0; ++text) {
    if (*text == '.') {
      if (octet == 3 || value > 255) return false;
      address->Addr[octet++] = static_cast<UINT8>(value);
      value = 0;
    } else {
      value = value * 10 + static_cast<UINT32>(*text - '0');
    }
  }
  if (octet != 3 || value > 255) return false;
  address->Addr[3] = static_cast<UINT8>(value);
  return true;
}

void FirstHost(CHAR8 (&host)[kHostLength]) {
  UINTN i = 0;
  for (; BuildSettings::kUpdateHosts[i] != 0 && BuildSettings::kUpdateHosts[i] != ';' && i + 1 < kHostLength; ++i) {
    host[i] = BuildSettings::kUpdateHosts[i];
  }
  host[i] = 0;
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  InstallDebugRoute();  // the board's volume is not dispatched in the probe's place
  ConnectAllControllers();

  NET_CABLE_PROTOCOL cable = gNetCableProtocolTemplate;
  cable.ImageHandle = gImageHandle;
  UINTN count = 0;
  EFI_HANDLE* devices = nullptr;
  EFI_STATUS status = cable.DeviceHandle(&cable, &count, &devices);
  if (EFI_ERROR(status) || count == 0) return Fail("devices", status);
  EFI_IP4_IPCONFIG_DATA ipConfig{};
  status = cable.Start(&cable, devices[0], &ipConfig);
  if (EFI_ERROR(status)) return Fail("lease", status);
  const UINT8* a = ipConfig.StationAddress.Addr;
  DebugPrint(DebugLevel::Info, "net probe: lease %d.%d.%d.%d\n", a[0], a[1], a[2], a[3]);

  NET_DNS_PROTOCOL dns = gNetDnsProtocolTemplate;
  dns.ImageHandle = gImageHandle;
  if (!ParseAddress(BuildSettings::kDnsResolver, &gNetDnsServer)) return Fail("resolver setting", EFI_ABORTED);
  gNetStationAddress = ipConfig.StationAddress;
  DNS_CONTEXT* dnsContext = nullptr;
  CHAR8 host[kHostLength];
  FirstHost(host);
  status = dns.DNSInit(&dns, &dnsContext, &ipConfig.SubnetMask);
  if (!EFI_ERROR(status)) status = dns.DNSConnect(&dns, devices[0], &ipConfig, dnsContext);
  if (!EFI_ERROR(status)) status = dns.GetIPbyName(&dns, dnsContext, host);
  if (EFI_ERROR(status)) return Fail("resolve", status);
  const UINT8* s = gUpdateServerAddress.Addr;
  DebugPrint(DebugLevel::Info, "net probe: %a is %d.%d.%d.%d\n", host, s[0], s[1], s[2], s[3]);

  NET_HTTP_PROTOCOL http = gNetHttpProtocolTemplate;
  http.ImageHandle = gImageHandle;
  HTTP_CONTEXT* context = nullptr;
  status = http.HTTPInit(&http, &context, &ipConfig.StationAddress, &ipConfig.SubnetMask);
  if (!EFI_ERROR(status)) status = http.HTTPConnect(&http, devices[0], &ipConfig, context);
  if (!EFI_ERROR(status)) status = http.GetIndexFile(&http, context, host, BuildSettings::kUpdateIndexPath);
  if (EFI_ERROR(status)) return Fail("index", status);
  const UPDATE_INDEX_ENTRY& newest = context->IdexDataptr[0];
  DebugPrint(DebugLevel::Info, "net probe: newest %d %s/%s of %d records\n", static_cast<UINT32>(newest.Version),
             newest.ROMPath, newest.Name, context->IndexRecordCount);

  CHAR8 path[kInternetUpdateMaxPath + 1];
  status = InternetUpdateBuildDownloadPath(newest.ROMPath, newest.Name, path);
  if (EFI_ERROR(status)) return Fail("path", status);
  DownloadSetImageCheck(AcceptSample);
  NET_DOWNLOAD_PROTOCOL download = gNetDownloadProtocolTemplate;
  download.Context = context;
  void* image = nullptr;
  UINT64 imageSize = 0;
  status = download.Download_File(&download, host, path, TRUE, TRUE, &image, &imageSize);
  if (EFI_ERROR(status)) return Fail("download", status);
  DebugPrint(DebugLevel::Info, "net probe: archive %d bytes, image %d bytes as %s\n",
             static_cast<UINT32>(context->zipRomSize), static_cast<UINT32>(imageSize), context->outFileName);
  DebugPrint(DebugLevel::Info, "net probe: done\n");
  return EFI_SUCCESS;
}
