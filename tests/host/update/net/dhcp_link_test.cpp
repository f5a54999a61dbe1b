#include "update/net/dhcp_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/service_binding.h"

namespace {

constexpr UINT64 kSecond = 1000000000;

// A DHCP4 service on one device with one child at a time. The server answers a Start after
// LeaseDelay seconds of virtual time through a timer, or never when Silent.
struct FakeDhcp4 {
  struct CHILD {
    EFI_DHCP4_PROTOCOL Protocol;  // first: the protocol pointer is the child's
    FakeDhcp4* Service;
  };
  struct BINDING {
    EFI_SERVICE_BINDING_PROTOCOL Protocol;
    FakeDhcp4* Service;
  };

  EFI_HANDLE device = nullptr;
  EFI_HANDLE childHandle = nullptr;
  BINDING binding{{CreateChild, DestroyChild}, this};
  CHILD child{{GetModeData, Configure, Start, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, this};
  EFI_DHCP4_STATE state = Dhcp4Init;
  EFI_DHCP4_STATE stateAfterAnswer = Dhcp4Bound;
  bool silent = false;
  UINT64 leaseDelay = 3 * kSecond;
  EFI_STATUS createStatus = EFI_SUCCESS, configureStatus = EFI_SUCCESS, startStatus = EFI_SUCCESS;
  UINTN configures = 0, children = 0;
  std::vector<UINT8> requested;  // the option list's bytes at Configure
  EFI_EVENT completion = nullptr, timer = nullptr;

  FakeDhcp4() {
    Platform::Current().Handles().Install(&device, &EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                          &binding.Protocol);
  }
  ~FakeDhcp4() {
    if (timer != nullptr) gBS->CloseEvent(timer);
  }

  static FakeDhcp4* Of(EFI_DHCP4_PROTOCOL* p) { return reinterpret_cast<CHILD*>(p)->Service; }
  static EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* handle) {
    FakeDhcp4* self = reinterpret_cast<BINDING*>(This)->Service;
    if (EFI_ERROR(self->createStatus)) return self->createStatus;
    self->childHandle = nullptr;
    ++self->children;
    const EFI_STATUS status = Platform::Current().Handles().Install(&self->childHandle, &EFI_DHCP4_PROTOCOL_GUID,
                                                                    EFI_NATIVE_INTERFACE, &self->child.Protocol);
    *handle = self->childHandle;
    return status;
  }
  static EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE handle) {
    FakeDhcp4* self = reinterpret_cast<BINDING*>(This)->Service;
    --self->children;
    return Platform::Current().Handles().Uninstall(handle, &EFI_DHCP4_PROTOCOL_GUID, &self->child.Protocol);
  }
  static EFI_STATUS EFIAPI GetModeData(EFI_DHCP4_PROTOCOL* This, EFI_DHCP4_MODE_DATA* mode) {
    *mode = {};
    mode->State = Of(This)->state;
    mode->ClientAddress = {{10, 0, 2, 15}};
    mode->SubnetMask = {{255, 255, 255, 0}};
    mode->RouterAddress = {{10, 0, 2, 2}};
    mode->ConfigData.DiscoverTryCount = 4;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Configure(EFI_DHCP4_PROTOCOL* This, EFI_DHCP4_CONFIG_DATA* config) {
    FakeDhcp4* self = Of(This);
    ++self->configures;
    EXPECT_EQ(config->DiscoverTryCount, 4u);  // the driver's own settings are kept
    for (UINT32 i = 0; i < config->OptionCount; ++i) {
      const UINT8* option = reinterpret_cast<const UINT8*>(config->OptionList[i]);
      self->requested.insert(self->requested.end(), option, option + 2 + option[1]);
    }
    return self->configureStatus;
  }
  static void EFIAPI OnAnswer(EFI_EVENT, void* context) {
    auto* self = static_cast<FakeDhcp4*>(context);
    self->state = self->stateAfterAnswer;
    gBS->SignalEvent(self->completion);
  }
  static EFI_STATUS EFIAPI Start(EFI_DHCP4_PROTOCOL* This, EFI_EVENT event) {
    FakeDhcp4* self = Of(This);
    if (EFI_ERROR(self->startStatus)) return self->startStatus;
    self->completion = event;
    self->state = Dhcp4Selecting;
    if (!self->silent) {
      gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnAnswer, self, &self->timer);
      gBS->SetTimer(self->timer, TimerRelative, self->leaseDelay / 100);
    }
    return EFI_SUCCESS;
  }
};

struct Link {
  Platform platform;
  FakeDhcp4 dhcp;
  NET_CABLE_PROTOCOL cable = gNetCableProtocolTemplate;
  EFI_IP4_IPCONFIG_DATA record{{{9, 9, 9, 9}}, {}, 7, nullptr};

  Link() { cable.ImageHandle = gImageHandle; }
  EFI_STATUS Start() { return cable.Start(&cable, dhcp.device, &record); }
  bool RecordUntouched() const { return record.StationAddress.Addr[0] == 9 && record.RouteTableSize == 7; }
};

TEST(DhcpLink, LeaseGivesTheAddressAndOneDefaultRoute) {
  Link link;
  UINTN count = 0;
  EFI_HANDLE* devices = nullptr;
  ASSERT_EQ(link.cable.DeviceHandle(&link.cable, &count, &devices), EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(devices[0], link.dhcp.device);
  gBS->FreePool(devices);

  ASSERT_EQ(link.Start(), EFI_SUCCESS);
  EXPECT_EQ(link.dhcp.configures, 1u);
  EXPECT_EQ(link.dhcp.requested, std::vector<UINT8>({55, 3, 1, 3, 6}));
  EXPECT_EQ(link.record.StationAddress.Addr[3], 15);
  EXPECT_EQ(link.record.SubnetMask.Addr[0], 255);
  ASSERT_EQ(link.record.RouteTableSize, 1u);
  const EFI_IP4_ROUTE_TABLE& route = link.record.RouteTable[0];
  EXPECT_EQ(route.SubnetAddress.Addr[0] | route.SubnetMask.Addr[0], 0);
  EXPECT_EQ(route.GatewayAddress.Addr[3], 2);
  EXPECT_EQ(link.dhcp.children, 0u);
  EXPECT_TRUE(link.platform.DebugLog().Contains("    10.0.2.2\n"));
  gBS->FreePool(link.record.RouteTable);  // the caller owns the entry
}

TEST(DhcpLink, BoundDeviceIsReadAtOnce) {
  Link link;
  link.dhcp.state = Dhcp4Bound;
  const UINT64 before = link.platform.Now();
  ASSERT_EQ(link.Start(), EFI_SUCCESS);
  EXPECT_EQ(link.dhcp.configures, 0u);
  EXPECT_LT(link.platform.Now() - before, kSecond);
  const auto& log = link.platform.DebugLog();
  EXPECT_TRUE(log.Contains("Cable_Init DHCP already complete!\nCable_Init start success:\n"));
  gBS->FreePool(link.record.RouteTable);
}

TEST(DhcpLink, SilentServerTimesOutAfterTenToElevenSeconds) {
  Link link;
  link.dhcp.silent = true;
  const UINT64 before = link.platform.Now();
  EXPECT_EQ(link.Start(), EFI_TIMEOUT);
  const UINT64 waited = link.platform.Now() - before;
  EXPECT_GE(waited, 10 * kSecond);
  EXPECT_LE(waited, 11 * kSecond + kSecond / 2);
  EXPECT_TRUE(link.RecordUntouched());
  EXPECT_EQ(link.dhcp.children, 0u);
  EXPECT_TRUE(link.platform.DebugLog().Contains("Cable_Init timeout fail -Time out!"));
}

// Every failure returns its status, leaves the record as it was and no child behind.
TEST(DhcpLink, FailuresLeaveTheRecordAndNoChild) {
  struct CASE {
    const char* name;
    void (*arrange)(FakeDhcp4&);
    EFI_STATUS expected;
  } cases[] = {
      {"create", [](FakeDhcp4& d) { d.createStatus = EFI_OUT_OF_RESOURCES; }, EFI_OUT_OF_RESOURCES},
      {"configure", [](FakeDhcp4& d) { d.configureStatus = EFI_ACCESS_DENIED; }, EFI_ACCESS_DENIED},
      {"start", [](FakeDhcp4& d) { d.startStatus = EFI_DEVICE_ERROR; }, EFI_DEVICE_ERROR},
      {"answer without lease", [](FakeDhcp4& d) { d.stateAfterAnswer = Dhcp4Init; }, EFI_NO_MAPPING},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Link link;
    c.arrange(link.dhcp);
    EXPECT_EQ(link.Start(), c.expected);
    EXPECT_TRUE(link.RecordUntouched());
    EXPECT_EQ(link.dhcp.children, 0u);
  }
  Link link;
  EXPECT_EQ(link.cable.Start(&link.cable, link.dhcp.device, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(link.cable.Start(&link.cable, nullptr, &link.record), EFI_INVALID_PARAMETER);
}

}  // namespace
