#include "update/net/internet_update_connect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/ip4_config2.h"
#include "update/update_index.h"

namespace {

// The protocols of the sequence, scripted: each call takes its next result from a queue (an empty
// queue answers success) and records what it was given.
struct SCRIPT {
  UINTN Devices = 1;
  std::deque<EFI_STATUS> Lease, PppoeInit, Discovery, Session, Resolve, Connect, Index;
  std::vector<EFI_HANDLE> LeaseDevices, DnsDevices, HttpDevices;
  std::vector<EFI_IPv4_ADDRESS> ResolversAsked;
  std::vector<const EFI_IP4_IPCONFIG_DATA*> DnsRoutes, HttpRoutes;
  EFI_IPv4_ADDRESS HttpStation{}, HttpMask{}, PeerDns{{10, 64, 0, 1}};
  std::string Login, Password;
  UINTN Stops = 0, MnpResets = 0;
  UINT64 BestVersion = 4031;
  std::u16string BestPath = u"/pub/bios", BestName = u"SABLE4031.zip";
  UINTN Offers = 0, Online = 0;
  std::vector<NetFailure> Failures;
};
SCRIPT* gScript;

EFI_STATUS Next(std::deque<EFI_STATUS>& queue) {
  if (queue.empty()) return EFI_SUCCESS;
  const EFI_STATUS status = queue.front();
  queue.pop_front();
  return status;
}

// Device handles 0x100, 0x200 in a pool buffer, as LocateHandleBuffer gives them.
EFI_STATUS Devices(UINTN* count, EFI_HANDLE** handles) {
  *count = gScript->Devices;
  gBS->AllocatePool(EfiBootServicesData, sizeof(EFI_HANDLE) * 2, reinterpret_cast<void**>(handles));
  for (UINTN i = 0; i < 2; ++i) (*handles)[i] = reinterpret_cast<EFI_HANDLE>((i + 1) * 0x100);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI CableDevices(NET_CABLE_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  return Devices(count, handles);
}
EFI_STATUS EFIAPI CableStart(NET_CABLE_PROTOCOL*, EFI_HANDLE device, EFI_IP4_IPCONFIG_DATA* config) {
  gScript->LeaseDevices.push_back(device);
  const EFI_STATUS status = Next(gScript->Lease);
  if (!EFI_ERROR(status)) *config = {{{10, 0, 2, 15}}, {{255, 255, 255, 0}}, 0, nullptr};
  return status;
}

EFI_STATUS EFIAPI PppoeDevices(NET_PPPOE_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  return Devices(count, handles);
}
EFI_MANAGED_NETWORK_PROTOCOL gMnp;
EFI_STATUS EFIAPI MnpConfigure(EFI_MANAGED_NETWORK_PROTOCOL*, EFI_MANAGED_NETWORK_CONFIG_DATA* data) {
  if (data == nullptr) ++gScript->MnpResets;
  return EFI_SUCCESS;
}
PPPOE_SERVICE gService;
EFI_STATUS EFIAPI PppoeInit(NET_PPPOE_PROTOCOL*, EFI_HANDLE, PPPOE_SERVICE** service, PPPOE_CONFIG* config) {
  gScript->Login = config->Login_Name;
  gScript->Password = config->Login_Password;
  gService.Mnp = &gMnp;
  *service = &gService;
  return Next(gScript->PppoeInit);
}
EFI_STATUS EFIAPI PppoeDiscovery(NET_PPPOE_PROTOCOL*, PPPOE_SERVICE*) { return Next(gScript->Discovery); }
EFI_STATUS EFIAPI PppoeSession(NET_PPPOE_PROTOCOL*, PPPOE_SERVICE*, EFI_IPv4_ADDRESS* client, EFI_IPv4_ADDRESS* dns) {
  *client = {{10, 64, 0, 9}};
  *dns = gScript->PeerDns;
  return Next(gScript->Session);
}
EFI_STATUS EFIAPI PppoeStop(NET_PPPOE_PROTOCOL*, PPPOE_SERVICE*) { return ++gScript->Stops, EFI_SUCCESS; }

EFI_STATUS EFIAPI DnsDevices(NET_DNS_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) { return Devices(count, handles); }
DNS_CONTEXT gDnsContext;
EFI_STATUS EFIAPI DnsInit(NET_DNS_PROTOCOL*, DNS_CONTEXT** context, EFI_IPv4_ADDRESS*) {
  gScript->ResolversAsked.push_back(gNetDnsServer);
  *context = &gDnsContext;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DnsConnect(NET_DNS_PROTOCOL*, EFI_HANDLE device, EFI_IP4_IPCONFIG_DATA* route, DNS_CONTEXT*) {
  gScript->DnsDevices.push_back(device);
  gScript->DnsRoutes.push_back(route);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DnsResolve(NET_DNS_PROTOCOL*, DNS_CONTEXT*, const CHAR8*) { return Next(gScript->Resolve); }

EFI_STATUS EFIAPI HttpDevices(NET_HTTP_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  return Devices(count, handles);
}
HTTP_CONTEXT gHttpContext;
UPDATE_INDEX_ENTRY gEntry;
EFI_STATUS EFIAPI HttpInit(NET_HTTP_PROTOCOL*, HTTP_CONTEXT** context, EFI_IPv4_ADDRESS* station,
                           EFI_IPv4_ADDRESS* mask) {
  gScript->HttpStation = *station;
  gScript->HttpMask = *mask;
  gHttpContext = {};
  *context = &gHttpContext;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI HttpConnect(NET_HTTP_PROTOCOL*, EFI_HANDLE device, EFI_IP4_IPCONFIG_DATA* route, HTTP_CONTEXT*) {
  gScript->HttpDevices.push_back(device);
  gScript->HttpRoutes.push_back(route);
  return Next(gScript->Connect);
}
EFI_STATUS EFIAPI HttpIndex(NET_HTTP_PROTOCOL*, HTTP_CONTEXT* context, const CHAR8*, const CHAR8*) {
  const EFI_STATUS status = Next(gScript->Index);
  if (EFI_ERROR(status)) return status;
  gEntry = {};
  gEntry.Version = gScript->BestVersion;
  gEntry.ROMPath = gScript->BestPath.data();
  gEntry.Name = gScript->BestName.data();
  context->IdexDataptr = &gEntry;
  context->IndexRecordCount = 1;
  return EFI_SUCCESS;
}

std::deque<EFI_STATUS> gDownloads;
std::string gDownloadPath;
UINT8 gImage[4];
EFI_STATUS EFIAPI DownloadFile(NET_DOWNLOAD_PROTOCOL*, const CHAR8*, const CHAR8* path, BOOLEAN unzip, BOOLEAN copy,
                               void** image, UINT64* size) {
  gDownloadPath = path;
  const EFI_STATUS status = Next(gDownloads);
  if (EFI_ERROR(status) || !unzip || !copy) return EFI_ERROR(status) ? status : EFI_INVALID_PARAMETER;
  *image = gImage;
  *size = sizeof(gImage);
  return EFI_SUCCESS;
}

const INTERNET_UPDATE_VIEW kView = {
    [] { return static_cast<BOOLEAN>(FALSE); },
    [](NetFailure kind) { gScript->Failures.push_back(kind); },
    [](UINT32) {},
    [](BOOLEAN online) { gScript->Online += online ? 1 : 0; },
    [](const CHAR16*) { ++gScript->Offers; },
};

EFI_HANDLE Device(UINTN i) { return reinterpret_cast<EFI_HANDLE>(i * 0x100); }
bool Same(const EFI_IPv4_ADDRESS& a, const EFI_IPv4_ADDRESS& b) { return std::memcmp(a.Addr, b.Addr, 4) == 0; }
constexpr EFI_IPv4_ADDRESS kFallback = {{10, 0, 2, 3}};  // the build's resolver setting

struct Sequence {
  Platform platform;
  SCRIPT script;
  NET_CABLE_PROTOCOL cable{nullptr, CableDevices, CableStart, nullptr};
  NET_PPPOE_PROTOCOL pppoe{nullptr, nullptr, PppoeDevices, PppoeInit, PppoeDiscovery, PppoeSession, PppoeStop};
  NET_DNS_PROTOCOL dns{nullptr, nullptr, DnsDevices, DnsInit, DnsConnect, DnsResolve, nullptr};
  NET_HTTP_PROTOCOL http = gNetHttpProtocolTemplate;  // its TextToIPv4 is the real one
  NET_DOWNLOAD_PROTOCOL download{nullptr, DownloadFile, nullptr};
  NET_UPDATE_SETTINGS settings{};

  explicit Sequence(NetConnection type) {
    gScript = &script;
    gMnp.Configure = MnpConfigure;
    http.DeviceHandle = HttpDevices;
    http.HTTPInit = HttpInit;
    http.HTTPConnect = HttpConnect;
    http.GetIndexFile = HttpIndex;
    settings.Protocols = {&dns, &http, &pppoe, &cable, &download};
    settings.Link.ConnectionType = type;
    settings.Link.Pppoe = &pppoe;
    std::strcpy(settings.ServerHost, "update.vemo.test");
    InternetUpdateSetView(&kView);
  }
  ~Sequence() { InternetUpdateShowFailure(&settings.Link, NetFailure::Link); }  // frees the buffers
};

TEST(InternetUpdateConnect, DhcpRetriesOnTheSecondDeviceAndUsesItThroughout) {
  Sequence s(NetConnection::Dhcp);
  s.script.Devices = 2;
  s.script.Lease = {EFI_TIMEOUT};
  ASSERT_EQ(InternetUpdateConnect(&s.settings), EFI_SUCCESS);
  EXPECT_EQ(s.script.LeaseDevices, std::vector<EFI_HANDLE>({Device(1), Device(2)}));
  EXPECT_EQ(s.script.DnsDevices, std::vector<EFI_HANDLE>({Device(2)}));
  EXPECT_EQ(s.script.HttpDevices, std::vector<EFI_HANDLE>({Device(2)}));
  EXPECT_TRUE(Same(s.script.ResolversAsked.at(0), kFallback));  // a lease's resolver is not used
  EXPECT_TRUE(Same(s.script.HttpStation, {{10, 0, 2, 15}}));
  EXPECT_EQ(s.script.HttpRoutes.at(0), &s.settings.IpConfig);
  EXPECT_TRUE(s.settings.Link.Connected);
  EXPECT_EQ(s.settings.Link.ConnectedType, NetConnection::Dhcp);
  EXPECT_EQ(s.settings.Protocols.Download->Context, &gHttpContext);
  EXPECT_TRUE(s.script.Failures.empty());
}

TEST(InternetUpdateConnect, FailuresShowTheirKind) {
  const struct {
    const char* name;
    NetConnection type;
    UINTN devices;
    void (*arrange)(SCRIPT&);
    NetFailure expected;
  } cases[] = {
      {"no lease on the only device", NetConnection::Dhcp, 1, [](SCRIPT& c) { c.Lease = {EFI_TIMEOUT}; },
       NetFailure::Link},
      {"no lease on either device", NetConnection::Dhcp, 2,
       [](SCRIPT& c) {
         c.Lease = {EFI_TIMEOUT, EFI_TIMEOUT};
       },
       NetFailure::Link},
      {"server refuses", NetConnection::Dhcp, 1, [](SCRIPT& c) { c.Connect = {EFI_CONNECTION_REFUSED}; },
       NetFailure::Connection},
      {"name unknown", NetConnection::Dhcp, 1, [](SCRIPT& c) { c.Resolve = {EFI_NOT_FOUND}; }, NetFailure::Connection},
      {"no concentrator, one device", NetConnection::Pppoe, 1, [](SCRIPT& c) { c.Discovery = {EFI_TIMEOUT}; },
       NetFailure::Link},
      {"no concentrator on the second device", NetConnection::Pppoe, 2,
       [](SCRIPT& c) {
         c.Discovery = {EFI_TIMEOUT, EFI_TIMEOUT};
       },
       NetFailure::Connection},
      {"wrong password", NetConnection::Pppoe, 1, [](SCRIPT& c) { c.Session = {EFI_ACCESS_DENIED}; },
       NetFailure::Connection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sequence s(c.type);
    s.script.Devices = c.devices;
    c.arrange(s.script);
    EXPECT_TRUE(EFI_ERROR(InternetUpdateConnect(&s.settings)));
    EXPECT_EQ(s.script.Failures, std::vector<NetFailure>({c.expected}));
    EXPECT_FALSE(s.settings.Link.Connected);
    for (UINTN i = 0; i < 4; ++i) EXPECT_EQ(s.settings.Link.DeviceHandles[i], nullptr);
  }
}

TEST(InternetUpdateConnect, TimedOutAnswersAreAskedOfTheFallbackResolverTwice) {
  const struct {
    std::deque<EFI_STATUS> answers;
    EFI_STATUS expected;
    UINTN queries;
  } cases[] = {
      {{EFI_TIMEOUT, EFI_TIMEOUT, EFI_TIMEOUT, EFI_SUCCESS}, EFI_TIMEOUT, 3},
      {{EFI_TIMEOUT, EFI_SUCCESS}, EFI_SUCCESS, 2},
  };
  for (const auto& c : cases) {
    Sequence s(NetConnection::Pppoe);
    s.script.Resolve = c.answers;
    EXPECT_EQ(InternetUpdateConnect(&s.settings), c.expected);
    ASSERT_EQ(s.script.ResolversAsked.size(), c.queries);
    EXPECT_TRUE(Same(s.script.ResolversAsked[0], {{10, 64, 0, 1}}));  // the peer's first
    for (UINTN i = 1; i < c.queries; ++i) EXPECT_TRUE(Same(s.script.ResolversAsked[i], kFallback));
    EXPECT_EQ(s.script.Stops, c.expected == EFI_SUCCESS ? 0u : 1u);
  }
}

TEST(InternetUpdateConnect, PppoeSessionIsPointToPointAndStoppedOnceWhenAbandoned) {
  {
    Sequence s(NetConnection::Pppoe);
    const std::u16string account(40, u'a');  // longer than the configuration takes
    s.settings.PppoeAccount = account.c_str();
    s.settings.PppoePassword = u"secret";
    ASSERT_EQ(InternetUpdateConnect(&s.settings), EFI_SUCCESS);
    EXPECT_EQ(s.script.Login, std::string(Ppp::kMaxLoginLength, 'a'));
    EXPECT_EQ(s.script.Password, "secret");
    EXPECT_TRUE(Same(s.script.HttpStation, {{10, 64, 0, 9}}));
    EXPECT_TRUE(Same(s.script.HttpMask, {{255, 255, 255, 255}}));
    EXPECT_EQ(s.script.DnsRoutes.at(0), nullptr);
    EXPECT_EQ(s.script.HttpRoutes.at(0), nullptr);
  }
  {
    // A peer that names no resolver leaves the fallback one.
    Sequence silent(NetConnection::Pppoe);
    silent.script.PeerDns = {};
    ASSERT_EQ(InternetUpdateConnect(&silent.settings), EFI_SUCCESS);
    EXPECT_TRUE(Same(silent.script.ResolversAsked.at(0), kFallback));
  }
  // A first device whose concentrator never answers is stopped and reset before the second.
  Sequence two(NetConnection::Pppoe);
  two.script.Devices = 2;
  two.script.Discovery = {EFI_TIMEOUT, EFI_TIMEOUT};
  EXPECT_EQ(InternetUpdateConnect(&two.settings), EFI_TIMEOUT);
  EXPECT_EQ(two.script.Stops, 2u);  // one service per device, each stopped once
  EXPECT_EQ(two.script.MnpResets, 1u);
  EXPECT_EQ(two.settings.Link.PppoeService, nullptr);
}

TEST(InternetUpdateConnect, FixedAddressesNeedAnIpConfigHandleAndRouteThroughTheGateway) {
  {
    Sequence none(NetConnection::Fixed);
    EXPECT_EQ(InternetUpdateConnect(&none.settings), EFI_NOT_FOUND);
    EXPECT_EQ(none.script.Failures, std::vector<NetFailure>({NetFailure::Link}));
    EXPECT_TRUE(none.script.DnsDevices.empty());
  }
  Sequence s(NetConnection::Fixed);
  int interface = 0;
  EFI_HANDLE handle = nullptr;
  s.platform.Handles().Install(&handle, &EFI_IP4_CONFIG2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &interface);
  const UINT8 typed[kFixedFieldCount] = {192, 168, 7, 20, 255, 255, 255, 0, 192, 168, 7, 1, 192, 168, 7, 53};
  for (UINTN i = 0; i < kFixedFieldCount; ++i) InternetUpdateStoreFixedField(i, typed[i]);
  ASSERT_EQ(InternetUpdateConnect(&s.settings), EFI_SUCCESS);
  EXPECT_TRUE(Same(s.script.ResolversAsked.at(0), {{192, 168, 7, 53}}));
  const EFI_IP4_IPCONFIG_DATA* route = s.script.HttpRoutes.at(0);
  ASSERT_NE(route, nullptr);
  EXPECT_TRUE(Same(route->StationAddress, {{192, 168, 7, 20}}));
  EXPECT_TRUE(Same(route->SubnetMask, {{255, 255, 255, 0}}));
  ASSERT_EQ(route->RouteTableSize, 1u);
  EXPECT_TRUE(Same(route->RouteTable[0].GatewayAddress, {{192, 168, 7, 1}}));
  EXPECT_TRUE(Same(route->RouteTable[0].SubnetMask, {{0, 0, 0, 0}}));
  EXPECT_TRUE(Same(s.script.HttpStation, {{192, 168, 7, 20}}));
}

TEST(InternetUpdateConnect, TheIndexOffersOnlyANewerRelease) {
  const struct {
    UINT64 version;
    std::u16string name;
    EFI_STATUS expected;
    std::vector<NetFailure> shown;
  } cases[] = {
      {4031, u"SABLE4031.zip", EFI_SUCCESS, {}},
      {4023, u"SABLE4023.zip", EFI_ALREADY_STARTED, {NetFailure::UpToDate}},  // the running version
      {4031, u"A B.zip", EFI_INVALID_PARAMETER, {NetFailure::Index}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Sequence s(NetConnection::Pppoe);
    ASSERT_EQ(InternetUpdateConnect(&s.settings), EFI_SUCCESS);
    s.script.BestVersion = c.version;
    s.script.BestName = c.name;
    EXPECT_EQ(InternetUpdateFetchIndex(&s.settings), c.expected);
    EXPECT_EQ(s.script.Failures, c.shown);
    EXPECT_EQ(s.script.Offers, c.expected == EFI_SUCCESS ? 1u : 0u);
    EXPECT_EQ(s.script.Online, 1u);
    // Up to date keeps the link for a later start.
    EXPECT_EQ(s.settings.Link.Connected, c.expected != EFI_INVALID_PARAMETER);
    if (c.expected == EFI_SUCCESS) {
      EXPECT_STREQ(s.settings.DownloadPath, "/pub/bios/SABLE4031.zip");
    }
  }
  Sequence failed(NetConnection::Pppoe);
  ASSERT_EQ(InternetUpdateConnect(&failed.settings), EFI_SUCCESS);
  failed.script.Index = {kHttpFailure};
  EXPECT_EQ(InternetUpdateFetchIndex(&failed.settings), kHttpFailure);
  EXPECT_EQ(failed.script.Failures, std::vector<NetFailure>({NetFailure::Index}));
  EXPECT_EQ(failed.script.Stops, 1u);
}

TEST(InternetUpdateConnect, DownloadFetchesTheOfferedPathAndAFailureStopsTheLink) {
  for (const EFI_STATUS result : {EFI_SUCCESS, EFI_CRC_ERROR}) {
    Sequence s(NetConnection::Pppoe);
    ASSERT_EQ(InternetUpdateConnect(&s.settings), EFI_SUCCESS);
    ASSERT_EQ(InternetUpdateFetchIndex(&s.settings), EFI_SUCCESS);
    gDownloads = {result};
    void* image = nullptr;
    UINT64 size = 0;
    EXPECT_EQ(InternetUpdateDownload(&s.settings, &image, &size), result);
    EXPECT_EQ(gDownloadPath, "/pub/bios/SABLE4031.zip");
    if (result == EFI_SUCCESS) {
      EXPECT_EQ(image, gImage);
      EXPECT_EQ(size, sizeof(gImage));
      EXPECT_TRUE(s.script.Failures.empty());
    } else {
      EXPECT_EQ(s.script.Failures, std::vector<NetFailure>({NetFailure::Download}));
      EXPECT_EQ(s.script.Stops, 1u);
      EXPECT_FALSE(s.settings.Link.Connected);
    }
  }
}

}  // namespace
