// An application that runs the Internet update's connection sequence on the platform's own
// stack, against the peers that the emulator test starts: the link (DHCP, PPPoE or typed
// addresses), the update host through the resolver, the index, and the newest archive, unpacked,
// checked and copied to the stick. The test chooses the link in the variable NetProbe: one byte
// of connection type, then for PPPoE the account and one or more passwords, each ending in a
// zero, tried in turn as a user would retry. Each stage writes one "net probe:" line to the
// debug output.
#include "board/net/pppoe_shim.h"
#include "board/standins/debug_route.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "update/net/image_acceptance.h"
#include "update/net/internet_update_connect.h"
#include "update/update_index.h"

namespace {

constexpr EFI_GUID NET_PROBE_VARIABLE_GUID = {
    0x6D3A2F41, 0x9C1B, 0x4E27, {0xA4, 0x5E, 0x21, 0x7B, 0x90, 0x3C, 0x11, 0x8D}};
constexpr UINTN kModeCapacity = 256;
constexpr UINTN kTextCapacity = Ppp::kMaxLoginLength + 1;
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

// The page's boxes, as log lines.
UINT32 gLastPercent;
const char* const kFailureTitles[] = {"Connection Failed.", "Connection Failed.", "File not found!", "File not found!",
                                      ":)"};
const INTERNET_UPDATE_VIEW kProbeView = {
    [] { return static_cast<BOOLEAN>(FALSE); },
    [](NetFailure kind) {
      DebugPrint(DebugLevel::Info, "net probe: shown %a\n", kFailureTitles[static_cast<UINTN>(kind)]);
    },
    [](UINT32 percent) {
      if (percent == gLastPercent) return;
      gLastPercent = percent;
      DebugPrint(DebugLevel::Info, "net probe: progress %d\n", percent);
    },
    [](BOOLEAN online) { DebugPrint(DebugLevel::Info, "net probe: online %d\n", online); },
    [](const CHAR16* name) { DebugPrint(DebugLevel::Info, "net probe: offered %s\n", name); },
};

// The NetProbe variable: the connection type, then zero-ended texts.
struct PROBE_MODE {
  UINT8 Data[kModeCapacity];
  UINTN Size;
  UINTN Next;  // the offset of the next text
};

bool NextText(PROBE_MODE* mode, CHAR16 (&text)[kTextCapacity]) {
  UINTN i = 0;
  while (mode->Next < mode->Size && mode->Data[mode->Next] != 0) {
    if (i + 1 < kTextCapacity) text[i++] = mode->Data[mode->Next];
    ++mode->Next;
  }
  text[i] = 0;
  if (mode->Next >= mode->Size) return false;
  ++mode->Next;
  return true;
}

void LogLink(const NET_UPDATE_SETTINGS& s) {
  const UINT8* a = s.Link.ConnectionType == NetConnection::Pppoe ? s.PppoeAddress.Addr : s.HttpStationAddress.Addr;
  DebugPrint(DebugLevel::Info, "net probe: station %d.%d.%d.%d\n", a[0], a[1], a[2], a[3]);
  const UINT8* d = gNetDnsServer.Addr;
  DebugPrint(DebugLevel::Info, "net probe: resolver %d.%d.%d.%d\n", d[0], d[1], d[2], d[3]);
  const UINT8* v = gUpdateServerAddress.Addr;
  DebugPrint(DebugLevel::Info, "net probe: %a is %d.%d.%d.%d\n", s.ServerHost, v[0], v[1], v[2], v[3]);
}

// Connects as the page would; PPPoE tries each password the test gave until one works.
EFI_STATUS Connect(NET_UPDATE_SETTINGS* s, PROBE_MODE* mode) {
  if (s->Link.ConnectionType != NetConnection::Pppoe) return InternetUpdateConnect(s);
  static CHAR16 account[kTextCapacity];
  static CHAR16 password[kTextCapacity];
  NextText(mode, account);
  s->PppoeAccount = account;
  s->PppoePassword = password;
  EFI_STATUS status = EFI_NOT_FOUND;
  for (UINTN attempt = 1; NextText(mode, password); ++attempt) {
    status = InternetUpdateConnect(s);
    DebugPrint(DebugLevel::Info, "net probe: attempt %d %r\n", static_cast<UINT32>(attempt), status);
    if (!EFI_ERROR(status)) break;
  }
  for (CHAR16& c : password) c = 0;
  return status;
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  InstallDebugRoute();  // the board's volume is not dispatched in the probe's place
  ConnectAllControllers();
  InstallPppoeShim();  // as the board's driver does: IP over the PPPoE session
  InternetUpdateSetView(&kProbeView);
  DownloadSetImageCheck(AcceptSample);

  PROBE_MODE mode{};
  mode.Size = sizeof(mode.Data);
  if (EFI_ERROR(gRT->GetVariable(u"NetProbe", &NET_PROBE_VARIABLE_GUID, nullptr, &mode.Size, mode.Data)) ||
      mode.Size == 0) {
    mode.Data[0] = static_cast<UINT8>(NetConnection::Dhcp);
    mode.Size = 1;
  }
  mode.Next = 1;
  static NET_UPDATE_SETTINGS settings;
  settings.Link.ConnectionType = static_cast<NetConnection>(mode.Data[0]);
  if (settings.Link.ConnectionType == NetConnection::Fixed) {
    // The typed addresses follow the type: 16 octets.
    for (UINTN i = 0; i < kFixedFieldCount && 1 + i < mode.Size; ++i)
      InternetUpdateStoreFixedField(i, mode.Data[1 + i]);
  }
  InternetUpdateChooseServer(&settings);
  EFI_STATUS status = InstallNetworkProtocols(&settings);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "net probe: install failed: %r\n", status), status;
  status = Connect(&settings, &mode);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "net probe: connect failed: %r\n", status), status;
  LogLink(settings);
  status = InternetUpdateFetchIndex(&settings);
  const HTTP_CONTEXT* context = settings.HttpContext;
  if (status == EFI_ALREADY_STARTED) {
    DebugPrint(DebugLevel::Info, "net probe: up to date at %d\n", static_cast<UINT32>(context->IdexDataptr[0].Version));
    DebugPrint(DebugLevel::Info, "net probe: done\n");
    return EFI_SUCCESS;
  }
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "net probe: index failed: %r\n", status), status;
  const UPDATE_INDEX_ENTRY& newest = context->IdexDataptr[0];
  DebugPrint(DebugLevel::Info, "net probe: newest %d %a of %d records\n", static_cast<UINT32>(newest.Version),
             settings.DownloadPath, context->IndexRecordCount);

  void* image = nullptr;
  UINT64 imageSize = 0;
  status = InternetUpdateDownload(&settings, &image, &imageSize);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "net probe: download failed: %r\n", status), status;
  DebugPrint(DebugLevel::Info, "net probe: archive %d bytes, image %d bytes as %s\n",
             static_cast<UINT32>(context->zipRomSize), static_cast<UINT32>(imageSize), context->outFileName);
  DebugPrint(DebugLevel::Info, "net probe: done\n");
  return EFI_SUCCESS;
}
