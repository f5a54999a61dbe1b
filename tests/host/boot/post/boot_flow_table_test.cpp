#include "boot/post/boot_flow_table.h"

#include <gtest/gtest.h>

#include "boot/post/post_hooks.h"
#include "core/post/boot_flow.h"
#include "core/post/boot_flow_services.h"
#include "core/post/post_status.h"
#include "tests/host/boot/passwords/password_fixture.h"

namespace {

void StoreFlow(const CHAR16* name, const EFI_GUID& guid, UINT32 value, Platform& platform) {
  platform.Variables().PresetValue(name, guid, EFI_VARIABLE_BOOTSERVICE_ACCESS, value);
}

// What the loop hears from the table for each request: whether to skip the wait or stay in
// setup, and, once every option failed, whether to go round again.
TEST(BootFlowTable, AnswersTheLoopForEachRequest) {
  const struct {
    UINT32 Flow;
    EFI_STATUS First;
    EFI_STATUS Failure;
    UINT32 BootFlowAfter;
  } cases[] = {
      {BootFlow::None, EFI_SUCCESS, EFI_UNSUPPORTED, BootFlow::None},
      {0x1005, EFI_SUCCESS, EFI_UNSUPPORTED, BootFlow::None},
      {0x99, EFI_SUCCESS, EFI_SUCCESS, BootFlow::None},  // no row
      {5, EFI_NOT_STARTED, EFI_NOT_STARTED, BootFlow::None},
      {BootFlow::EndAfterFirstBoot, EFI_NOT_STARTED, EFI_UNSUPPORTED, BootFlow::EndAfterFirstBoot},
      {1, EFI_UNSUPPORTED, EFI_NOT_STARTED, BootFlow::None},  // its page opens; setup only
      {BootFlow::EnterSetupFromOs, EFI_SUCCESS, EFI_NOT_STARTED, BootFlow::None},
  };
  Platform platform;
  for (const auto& c : cases) {
    StoreFlow(kBootFlowVariableName, BOOT_FLOW_VARIABLE_GUID, c.Flow, platform);
    gBootFlow = BootFlow::None;
    gEnterSetupRequest = 1;
    EXPECT_EQ(ProcessBootFlow(), c.First) << c.Flow;
    EXPECT_EQ(gBootFlow, c.BootFlowAfter) << c.Flow;
    if (c.First == EFI_NOT_STARTED) {
      EXPECT_EQ(gEnterSetupRequest, 0) << c.Flow;
    }
    EXPECT_EQ(ProcessBootFlowFailure(), c.Failure) << c.Flow;
  }
}

TEST(BootFlowTable, TheTrustedPlatformRequestTakesPrecedence) {
  Platform platform;
  StoreFlow(kBootFlowVariableName, BOOT_FLOW_VARIABLE_GUID, BootFlow::None, platform);
  StoreFlow(kTpmBootFlowVariableName, TPM_BOOT_FLOW_VARIABLE_GUID, 5, platform);
  EXPECT_EQ(ProcessBootFlow(), EFI_NOT_STARTED);
}

// A Key#### request boots the option the hot key chose; without one there is nothing to boot.
TEST(BootFlowTable, TheKeyOptionFlowBootsTheChosenOption) {
  Platform platform;
  StoreFlow(kBootFlowVariableName, BOOT_FLOW_VARIABLE_GUID, BootFlow::KeyOptionBoot, platform);
  gPostChosenKeyOption = kNoKeyOption;
  EXPECT_EQ(ProcessBootFlow(), EFI_NOT_FOUND);
  gPostChosenKeyOption = 0x0042;  // no such option
  EXPECT_EQ(ProcessBootFlow(), EFI_NOT_FOUND);
}

// F8 opens setup with the boot popup, except where a user password guards the boot and only
// the user's level was reached.
TEST_F(PasswordTest, TheBootPopupFlowRespectsTheUsersLevel) {
  const struct {
    const char16_t* User;
    const char16_t* Admin;
    UINT32 Level;
    bool Popup;
  } cases[] = {
      {u"", u"", kNoAccessLevel, true},
      {u"", u"Boss", kNoAccessLevel, true},
      {u"Secret", u"", kAdministratorAccessLevel, false},
      {u"Secret", u"Boss", kUserAccessLevel, false},
      {u"Secret", u"Boss", kAdministratorAccessLevel, true},
  };
  StoreFlow(kBootFlowVariableName, BOOT_FLOW_VARIABLE_GUID, BootFlow::BootPopup, platform);
  for (const auto& c : cases) {
    StorePasswords(c.User, c.Admin);
    gAccessLevel = c.Level;
    gEnterSetupRequest = 0;
    gPostStatus = POST_STATUS_BOOT_OPTIONS_LOADED;
    EXPECT_EQ(ProcessBootFlow(), EFI_SUCCESS);
    EXPECT_EQ(gEnterSetupRequest, c.Popup ? 1 : 0) << c.Level;
    EXPECT_EQ(gPostStatus, c.Popup ? POST_STATUS_BOOT_POPUP_REQUESTED : POST_STATUS_BOOT_OPTIONS_LOADED);
  }
}

// The page a flow names is found by its form set's class and subclass and its FormId.
TEST(BootFlowTable, SelectsThePageOfTheFlow) {
  struct PAGES {
    UINT32 Count = 3;
    UINT32 Offsets[3];
    SETUP_PAGE Page[3];
  } pages{};
  struct KEYS {
    UINT32 Count = 2;
    UINT32 Offsets[2];
    FORMSET_KEY Key[2];
  } keys{};
  for (UINT32 i = 0; i < 3; ++i) pages.Offsets[i] = offsetof(PAGES, Page) + i * sizeof(SETUP_PAGE);
  for (UINT32 i = 0; i < 2; ++i) keys.Offsets[i] = offsetof(KEYS, Key) + i * sizeof(FORMSET_KEY);
  keys.Key[0] = {{}, 1, 0};
  keys.Key[1] = {{}, 1, 1};
  pages.Page[1].FormSetKeyIndex = 1;  // the right FormId of the wrong subclass
  pages.Page[1].FormId = 0x2714;
  pages.Page[2].FormSetKeyIndex = 0;
  pages.Page[2].FormId = 0x2714;
  gPageList = reinterpret_cast<const OFFSET_LIST*>(&pages);
  gFormSetKeyList = reinterpret_cast<const OFFSET_LIST*>(&keys);
  gEnterSetupRequest = 0;
  SelectBootFlowPage(BootFlowEntryFind(BootFlow::EnterSetupFromOs));
  EXPECT_EQ(gBootFlowStartPage, 2u);
  EXPECT_EQ(gEnterSetupRequest, 1);
  gPageList = gFormSetKeyList = nullptr;
}

// A flow's message stays on the console for its timeout, then the box is closed.
TEST_F(PasswordTest, AFlowMessageIsClosedWhenItsTimeIsUp) {
  BOOT_FLOW_ENTRY entry{};
  entry.MessageId = kInvalidPasswordString;
  entry.MessageTimeout = 2;
  ShowBootFlowMessage(&entry);
  EXPECT_NE(ConsoleDump(platform).find("Invalid Password"), std::string::npos);
  platform.AdvanceTime(VirtualTime::Seconds(1));
  EXPECT_NE(gBootFlowMessageBox, nullptr);
  platform.AdvanceTime(VirtualTime::Seconds(2));
  EXPECT_EQ(gBootFlowMessageBox, nullptr);
  EXPECT_EQ(ConsoleDump(platform).find("Invalid Password"), std::string::npos);
}

}  // namespace
