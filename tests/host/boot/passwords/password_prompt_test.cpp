#include "boot/passwords/password_prompt.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/host/boot/passwords/password_fixture.h"
#include "textui/draw.h"

namespace {

constexpr UINTN kAttempts = 3;

std::optional<UINT8> SystemAccess() {
  UINT8 value = 0xEE;
  UINTN size = sizeof(value);
  if (EFI_ERROR(gRT->GetVariable(kSystemAccessVariableName, &SYSTEM_ACCESS_GUID, nullptr, &size, &value)))
    return std::nullopt;
  return value;
}

// A typed text is upper-cased and encoded before it is compared, so the user's password in
// lower case matches; the level is the administrator's unless only the user's password is set,
// and a password that is not installed grants nothing. A wrong password uses an attempt and
// waits for Enter before the next.
TEST_F(PasswordTest, GrantsTheLevelOfTheFieldThatMatches) {
  const struct {
    const char16_t* User;
    const char16_t* Admin;
    const char16_t* Keys;
    UINT32 Level;
    UINTN AttemptsLeft;
  } cases[] = {
      {u"Secret", u"Boss", u"secret\r", kUserAccessLevel, kAttempts},
      {u"Secret", u"Boss", u"BOSS\r", kAdministratorAccessLevel, kAttempts},
      {u"Secret", u"", u"secret\r", kAdministratorAccessLevel, kAttempts},
      {u"Secret", u"Boss", u"wrong\r\rsecret\r", kUserAccessLevel, kAttempts - 1},
      {u"", u"Boss", u"\r\r\r\r\r", kNoAccessLevel, 0},  // the empty user field is not a password
      {u"Secret", u"", u"\r\r\r\r\r", kNoAccessLevel, 0},
  };
  for (const auto& c : cases) {
    StorePasswords(c.User, c.Admin);
    gAccessLevel = kNoAccessLevel;
    PressLater(platform, Typed(c.Keys));
    UINTN attempts = kAttempts;
    EXPECT_EQ(RunPasswordPrompt(nullptr, &attempts), c.Level) << std::u16string(c.Keys).size();
    EXPECT_EQ(gAccessLevel, c.Level);
    EXPECT_EQ(attempts, c.AttemptsLeft);
    EXPECT_EQ(platform.Keyboard().Pending(), 0u);
  }
}

// Esc starts the text again without using an attempt; after the last wrong password the box
// says so and the screen under the box is back.
TEST_F(PasswordTest, EscUsesNoAttemptAndThreeWrongPasswordsGrantNothing) {
  StorePasswords(u"Secret", u"");
  TuiDrawText(0, 0, u"POST screen", 0x07);
  PressLater(platform, Typed(u"sec\x1B"
                             u"no\r\rnope\r\rnever\r"));
  UINTN attempts = kAttempts;
  EXPECT_EQ(RunPasswordPrompt(nullptr, &attempts), kNoAccessLevel);
  EXPECT_EQ(attempts, 0u);
  EXPECT_EQ(gAccessLevel, kNoAccessLevel);
  EXPECT_EQ(SystemAccess(), std::nullopt);
  EXPECT_EQ(ImageRow(0, 0, 11), "POST screen");
}

// The field holds 20 characters (the 21st is dropped), Backspace on an empty field does nothing,
// and a field stored in its typed upper-case form matches as well as an encoded one.
TEST_F(PasswordTest, TheFieldTakesTwentyCharactersAndBothStoredForms) {
  const std::u16string twenty = u"ABCDEFGHIJKLMNOPQRST";
  std::vector<UINT8> plain(kPasswordFieldSize, 0);
  std::memcpy(plain.data(), twenty.data(), kPasswordFieldSize);
  platform.Variables().Preset(u"MRVLumeSetup", kPasswordVendor, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                              PasswordRecord(plain, {}));
  PressLater(platform, Typed(u"\b" + twenty + u"UV\r"));
  UINTN attempts = 1;
  EXPECT_EQ(RunPasswordPrompt(nullptr, &attempts), kAdministratorAccessLevel);
}

// Nothing of a typed password stays in freed memory.
TEST_F(PasswordTest, NoFreedBlockHoldsTheTypedPassword) {
  StorePasswords(u"", u"Boss");
  FreeWatch frees(platform, u"BOSS");
  PressLater(platform, Typed(u"BOSS\r"));
  UINTN attempts = kAttempts;
  EXPECT_EQ(RunPasswordPrompt(nullptr, &attempts), kAdministratorAccessLevel);
  EXPECT_GT(frees.Frees(), 0u);
  EXPECT_EQ(frees.FreesHoldingTheSecret(), 0u);
}

TEST_F(PasswordTest, SystemAccessIsWrittenForAGrantedLevelOnly) {
  EXPECT_EQ(SetSystemAccess(kNoAccessLevel), EFI_SUCCESS);
  EXPECT_EQ(SystemAccess(), std::nullopt);
  EXPECT_EQ(SetSystemAccess(kUserAccessLevel), EFI_SUCCESS);
  EXPECT_EQ(SystemAccess(), std::optional<UINT8>(1));
  EXPECT_EQ(gAccessLevel, kUserAccessLevel);
}

}  // namespace
