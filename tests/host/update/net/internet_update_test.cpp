#include "update/net/internet_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/secure_boot/setup_hooks.h"
#include "core/post/boot_flow.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/ip4_config2.h"

namespace {

constexpr UINT32 kNvBs = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 kNvBsRt = kNvBs | EFI_VARIABLE_RUNTIME_ACCESS;

// The page's boxes, answering the question with `answer` and recording what they showed.
BOOLEAN gAnswer;
UINTN gAsked;
std::vector<NetFailure> gFailures;
std::vector<UINT32> gPercents;
const INTERNET_UPDATE_VIEW kView = {
    [] { return ++gAsked, gAnswer; },
    [](NetFailure kind) { gFailures.push_back(kind); },
    [](UINT32 percent) { gPercents.push_back(percent); },
};

struct Update {
  Platform platform;
  Update() {
    gAnswer = FALSE;
    gAsked = 0;
    gFailures.clear();
    gPercents.clear();
    InternetUpdateSetView(&kView);
  }
  void PresetStack(UINT8 enabled, UINT8 filter, UINT8 romMode) {
    platform.Variables().Preset(kNetworkStackVariableName, NETWORK_STACK_VARIABLE_GUID, kNvBs,
                                {enabled, 0, 0, 0, 0, 0, 0, 0});
    std::vector<UINT8> setup(SetupNetworkByte::VariableSize, 0xA5);
    setup[SetupNetworkByte::BootFilter] = filter;
    setup[SetupNetworkByte::OptionRomMode] = romMode;
    platform.Variables().Preset(u"Setup", SETUP_VARIABLE_GUID, kNvBsRt, setup);
  }
};

TEST(InternetUpdate, EnabledStackNeedsNoQuestion) {
  const struct {
    UINT8 enabled, filter, romMode;
    bool expected;
  } cases[] = {{1, 1, 6, true}, {1, 0, 0, true}, {1, 1, 0, false}, {0, 0, 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << +c.enabled << "/" << +c.filter << "/" << +c.romMode);
    Update update;
    update.PresetStack(c.enabled, c.filter, c.romMode);
    const UINT64 writes = update.platform.Variables().WriteCount();
    EXPECT_EQ(InternetUpdateCheckNetworkStack(), c.expected);
    EXPECT_EQ(gAsked, c.expected ? 0u : 1u);  // asked and answered No
    EXPECT_EQ(update.platform.Variables().WriteCount(), writes);
  }
}

TEST(InternetUpdate, YesEnablesTheStackAndResetsIntoTheFlashUtility) {
  Update update;
  update.PresetStack(0, 1, 0);
  gAnswer = TRUE;
  const auto reset = update.platform.Runtime().RunUntilReset([] { InternetUpdateCheckNetworkStack(); });
  ASSERT_TRUE(reset.has_value());
  EXPECT_EQ(reset->Type, EfiResetCold);
  const auto& vars = update.platform.Variables();
  const auto stack = vars.Find(kNetworkStackVariableName, NETWORK_STACK_VARIABLE_GUID);
  EXPECT_EQ(stack->Data[0], 1);
  EXPECT_EQ(stack->Attributes, kNvBs);
  const auto setup = vars.Find(u"Setup", SETUP_VARIABLE_GUID);
  EXPECT_EQ(setup->Data[SetupNetworkByte::OptionRomMode], SetupNetworkByte::NetworkEnabled);
  EXPECT_EQ(setup->Data[0], 0xA5);  // the rest as read
  EXPECT_EQ(setup->Attributes, kNvBsRt);
  const auto enter = vars.Find(kOroUpdateVariableName, ORO_UPDATE_VARIABLE_GUID);
  EXPECT_EQ(enter->Data, std::vector<UINT8>({1}));
}

// A variable that could not be read is never written over, and a refused write makes no reset.
TEST(InternetUpdate, FailedReadsAndWritesMakeNoReset) {
  {
    Update update;
    update.PresetStack(0, 1, 0);
    update.platform.Variables().Erase(u"Setup", SETUP_VARIABLE_GUID);
    gAnswer = TRUE;
    const UINT64 writes = update.platform.Variables().WriteCount();
    EXPECT_FALSE(InternetUpdateCheckNetworkStack());
    EXPECT_EQ(update.platform.Variables().WriteCount(), writes);
    EXPECT_FALSE(update.platform.Variables().Find(u"Setup", SETUP_VARIABLE_GUID).has_value());
    EXPECT_EQ(gFailures, std::vector<NetFailure>({NetFailure::Link}));
  }
  Update update;
  update.PresetStack(0, 1, 0);
  update.platform.Variables().RefuseWrites(u"Setup");
  gAnswer = TRUE;
  EXPECT_FALSE(InternetUpdateCheckNetworkStack());  // returns: no reset was made
  EXPECT_TRUE(update.platform.Runtime().Resets().empty());
  EXPECT_EQ(gFailures.size(), 1u);
}

TEST(InternetUpdate, FixedFieldsAreLimitedPerOctet) {
  Update update;
  for (UINTN field = 0; field < kFixedFieldCount; ++field) InternetUpdateStoreFixedField(field, 300);
  InternetUpdateStoreFixedField(kFixedFieldCount, 1);  // beyond the table: ignored
  const UINT8 expected[4][4] = {{223, 255, 255, 255}, {255, 255, 255, 255}, {223, 255, 255, 255}, {223, 255, 255, 255}};
  for (UINTN row = 0; row < kFixedAddressCount; ++row) {
    const EFI_IPv4_ADDRESS address = InternetUpdateFixedAddress(row);
    EXPECT_EQ(std::vector<UINT8>(address.Addr, address.Addr + 4), std::vector<UINT8>(expected[row], expected[row] + 4));
  }
  InternetUpdateStoreFixedField(0, 192);
  EXPECT_EQ(InternetUpdateFixedAddress(0).Addr[0], 192);
}

TEST(InternetUpdate, FixedAddressesFallBackToIpConfig2Handles) {
  Update update;
  UINTN count = 9;
  EXPECT_EQ(InternetUpdateCountIpConfigHandles(&count), EFI_NOT_FOUND);
  EXPECT_EQ(count, 0u);
  int interfaces[2];
  for (int& interface : interfaces) {
    EFI_HANDLE handle = nullptr;
    update.platform.Handles().Install(&handle, &EFI_IP4_CONFIG2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &interface);
  }
  EXPECT_EQ(InternetUpdateCountIpConfigHandles(&count), EFI_SUCCESS);
  EXPECT_EQ(count, 2u);
}

TEST(InternetUpdate, DownloadPathRefusesWhatWouldBreakTheRequestLine) {
  const std::u16string longName(95, u'a');
  const struct {
    const char16_t *folder, *name;
    const char* expected;  // null: refused
  } cases[] = {
      {u"\\pub\\bios", u"SABLE0501.zip", "/pub/bios/SABLE0501.zip"},
      {u"", u"a.zip", "/a.zip"},
      {u"/pub", longName.c_str(), nullptr},
      {u"/pub bios", u"a.zip", nullptr},
      {u"/pub", u"a\r\nHost: x", nullptr},
      {u"/pub", u"\u00e9.zip", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "refused");
    CHAR8 path[kInternetUpdateMaxPath + 1];
    const EFI_STATUS status = InternetUpdateBuildDownloadPath(c.folder, c.name, path);
    if (c.expected) {
      ASSERT_EQ(status, EFI_SUCCESS);
      EXPECT_STREQ(path, c.expected);
    } else {
      EXPECT_EQ(status, EFI_INVALID_PARAMETER);
    }
  }
}

// A PPPoE service stand-in that counts its stops.
UINTN gStops;
EFI_STATUS EFIAPI CountStop(NET_PPPOE_PROTOCOL*, PPPOE_SERVICE*) { return ++gStops, EFI_SUCCESS; }

TEST(InternetUpdate, FailureStopsThePppoeServiceOnceAndFreesTheHandleBuffers) {
  Update update;
  gStops = 0;
  NET_PPPOE_PROTOCOL pppoe{};
  pppoe.Stop = CountStop;
  PPPOE_SERVICE service{};
  NET_LINK_STATE state{NetConnection::Pppoe, TRUE, NetConnection::Pppoe, &pppoe, &service, {}, {}};
  for (UINTN i = 0; i < 4; ++i) {
    ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 16, reinterpret_cast<void**>(&state.DeviceHandles[i])),
              EFI_SUCCESS);
    state.DeviceCounts[i] = 2;
  }
  InternetUpdateShowFailure(&state, NetFailure::UpToDate);  // the link is kept
  EXPECT_EQ(gStops, 0u);
  EXPECT_TRUE(state.Connected);
  InternetUpdateShowFailure(&state, NetFailure::Index);
  InternetUpdateShowFailure(&state, NetFailure::Download);  // nothing left to stop or free
  EXPECT_EQ(gStops, 1u);
  EXPECT_EQ(state.PppoeService, nullptr);
  EXPECT_FALSE(state.Connected);
  for (UINTN i = 0; i < 4; ++i) EXPECT_EQ(state.DeviceHandles[i], nullptr);
  EXPECT_EQ(gFailures, std::vector<NetFailure>({NetFailure::UpToDate, NetFailure::Index, NetFailure::Download}));
}

}  // namespace
