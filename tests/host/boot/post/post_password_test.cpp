#include <gtest/gtest.h>

#include "boot/post/post_hooks.h"
#include "core/hooks/hooks.h"
#include "core/startup/console_arrival.h"
#include "tests/host/boot/passwords/password_fixture.h"

namespace {

PLATFORM_STATUS_PEER_PROTOCOL gPeer{};

// The boot password is asked for unless the platform's peer record says the platform takes
// care of it (and neither it nor CheckUserPSW asks for it all the same). A platform without the
// record leaves it to this driver.
TEST_F(PasswordTest, TheGateAsksUnlessThePlatformTakesCareOfIt) {
  const struct {
    bool Peer;
    UINT8 Active;
    UINT8 AskAnyway;
    UINT8 CheckUserPsw;
    bool Asks;
  } cases[] = {
      {false, 0, 0, 0, true}, {true, 0, 0, 0, true}, {true, 1, 0, 0, false},
      {true, 1, 1, 0, true},  {true, 1, 0, 1, true},
  };
  StorePasswords(u"Secret", u"");
  for (const auto& c : cases) {
    gPeer.Active = c.Active;
    gPeer.AskUserPassword = c.AskAnyway;
    gPlatformStatusPeer = c.Peer ? &gPeer : nullptr;
    platform.Variables().PresetValue(kCheckUserPasswordName, CHECK_USER_PASSWORD_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                     c.CheckUserPsw);
    gAccessLevel = kNoAccessLevel;
    gBootPasswordChecked = 0;
    if (c.Asks) PressLater(platform, Typed(u"secret\r"));
    EXPECT_EQ(CheckUserPasswordGate(), c.Asks ? TRUE : FALSE);
    EXPECT_EQ(gBootPasswordChecked, c.Asks ? 1 : 0);
    EXPECT_EQ(gAccessLevel, c.Asks ? kAdministratorAccessLevel : kNoAccessLevel);
  }
}

TEST_F(PasswordTest, NoPasswordAsksNothingAndSetupThenOpensWithFullAccess) {
  StorePasswords(u"", u"");
  EXPECT_EQ(CheckBootPassword(), static_cast<UINTN>(FALSE));
  EXPECT_EQ(gBootPasswordChecked, 1);
  EXPECT_EQ(CheckSetupPassword(), 0u);
  EXPECT_EQ(gAccessLevel, kAdministratorAccessLevel);
}

TEST_F(PasswordTest, SetupAsksForTheAdministratorPassword) {
  StorePasswords(u"Secret", u"Boss");
  PressLater(platform, Typed(u"boss\r"));
  CheckSetupPassword();
  EXPECT_EQ(gAccessLevel, kAdministratorAccessLevel);
  EXPECT_EQ(platform.Keyboard().Pending(), 0u);
}

Platform* gHeld = nullptr;
decltype(EFI_SIMPLE_TEXT_INPUT_PROTOCOL::ReadKeyStroke) gReadKeyStroke = nullptr;

// Watches the machine that a wrong password stopped: a minute on, it reports what the screen
// says, and whether the keys pressed meanwhile were taken, and ends the test.
EFI_STATUS EFIAPI ReadWhileHeld(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key) {
  if (gHeld->Now() > VirtualTime::Seconds(60)) {
    const bool says = ConsoleDump(*gHeld).find("Invalid Password") != std::string::npos;
    std::fprintf(stderr, "%s, %zu keys left\n", says ? "held, says so" : "held silently", gHeld->Keyboard().Pending());
    std::fflush(stderr);
    _exit(0);
  }
  return gReadKeyStroke(self, key);
}

// Three wrong passwords stop the boot for good: the box still says why, and keys are eaten.
TEST_F(PasswordTest, ThreeWrongBootPasswordsHoldTheMachine) {
  StorePasswords(u"Secret", u"");
  PressLater(platform, Typed(u"a\r\rb\r\rc\rsecret\r"));
  gHeld = &platform;
  gReadKeyStroke = gST->ConIn->ReadKeyStroke;
  gST->ConIn->ReadKeyStroke = ReadWhileHeld;
  EXPECT_EXIT(CheckBootPassword(), ::testing::ExitedWithCode(0), "^held, says so, 0 keys left\n$");
}

// Other drivers ask through the status protocol whether a POST key chose something.
TEST_F(PasswordTest, TheStatusProtocolReportsPostKeys) {
  InstallPlatformStatus();
  void* interface = nullptr;
  ASSERT_EQ(gBS->LocateProtocol(&PLATFORM_STATUS_PROTOCOL_GUID, nullptr, &interface), EFI_SUCCESS);
  auto* status = static_cast<PLATFORM_STATUS_PROTOCOL*>(interface);
  UINT8 enterSetup = 0xEE;
  UINT32 bootFlow = 0xEE;
  gEnterSetupRequest = 0;
  gBootFlow = BootFlow::None;
  EXPECT_EQ(status->KeyCheck(&enterSetup, &bootFlow), EFI_NOT_READY);
  platform.Keyboard().Press(ScanCode::Delete);
  EXPECT_EQ(status->KeyCheck(&enterSetup, &bootFlow), EFI_SUCCESS);
  EXPECT_EQ(enterSetup, 1);
  EXPECT_EQ(bootFlow, BootFlow::None);
  EXPECT_EQ(gPlatformStatusPeer, nullptr);
}

}  // namespace
