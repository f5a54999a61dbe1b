#include "core/forms/conditions.h"
#include "core/variables/password_copy.h"
#include "core/variables/var_cache.h"
#include "tests/host/textui/pages/board_setup.h"

namespace {

UINTN gHotKeyRuns = 0;
void CountHotKey(TuiObject*, TuiObject*, void*) { ++gHotKeyRuns; }

}  // namespace

// The global hot keys belong to the graphical front end; these stand in for their handlers.
const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {0x0D, 0, 0, CountHotKey, 0}, {0x11, 0, 0, CountHotKey, 0}, {0x12, 0, 0, CountHotKey, 0},
    {0x16, 0, 0, CountHotKey, 0}, {0x10, 0, 0, CountHotKey, 0}, {0x14, 0, 0, CountHotKey, 0},
    {0x0C, 0, 0, CountHotKey, 0}, {0x0F, 0, 0, CountHotKey, 0}, {0x0B, 0, 0, CountHotKey, 0},
    {0x17, 0, 0, CountHotKey, 0}, {0x15, 0, 0, CountHotKey, 0},
};

namespace {

constexpr TEST_KEY kPlus = {0, u'+'};
constexpr TEST_KEY kMinus = {0, u'-'};
constexpr TEST_KEY kTab = {0, u'\t'};
constexpr UINT32 kSetup = 0;
constexpr UINT32 kPointerSelect = 4;  // the pointer event that the default map makes a select

constexpr UINTN kCpuRatio = 160;
constexpr UINTN kBaseClock = 162;
constexpr UINTN kAssetTag = 300;

const EFI_GUID& SetupVariableGuid() {
  static const EFI_GUID guid = {0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
  return guid;
}

std::vector<UINT8> Utf16Field(const std::u16string& text, UINTN bytes) {
  std::vector<UINT8> field(bytes);
  std::memcpy(field.data(), text.data(), std::min(bytes, text.size() * sizeof(CHAR16)));
  return field;
}

TEST_F(BoardSetup, EditsOfEveryKindReachTheCacheAndTheDriver) {
  Press({kRight});
  ASSERT_EQ(CurrentForm(), kTuningForm);
  WriteScreen("tuning_page.txt");

  // A number typed and entered; one that is only in range once cut to its two bytes is refused.
  FocusPrompt(u"CPU Ratio");
  Type(u"42");
  Press({kEnter});
  EXPECT_EQ(Cached(kSetup, kCpuRatio, 1), std::vector<UINT8>{42});
  FocusPrompt(u"Base Clock");
  const std::vector<UINT8> baseClock = Cached(kSetup, kBaseClock, 2);
  Type(u"75536");  // 10000 in its low 16 bits
  Press({kEnter, kEnter});
  EXPECT_NE(screensBeforeKeys.back().find("Invalid Input Range"), std::string::npos);
  EXPECT_EQ(Cached(kSetup, kBaseClock, 2), baseClock);

  // A sub-page: a checkbox stepped, a one-of chosen from its list.
  Press({kRight});
  ASSERT_EQ(CurrentForm(), kAdvancedForm);
  FocusPrompt(u"CPU Configuration");
  Press({kEnter});
  ASSERT_EQ(CurrentForm(), kCpuForm);
  const UINT8 hyperThreading = Cached(kSetup, 80, 1)[0];
  gResetRequired = 0;
  Press({kPlus});
  EXPECT_EQ(Cached(kSetup, 80, 1)[0], hyperThreading ^ 1);
  EXPECT_EQ(gResetRequired, 1) << "the question asks for a reset";
  FocusPrompt(u"CPU C-States");
  Press({kEnter});
  WriteScreen("one_of_popup.txt");
  Press({kDown, kEnter});
  EXPECT_EQ(Cached(kSetup, 81, 1), std::vector<UINT8>{1});
  WriteScreen("cpu_page.txt");
  Press({kEscape});
  EXPECT_EQ(CurrentForm(), kAdvancedForm);

  // A row that depends on another vanishes with it.
  FocusPrompt(u"SATA Configuration");
  Press({kEnter});
  ASSERT_EQ(CurrentForm(), kSataForm);
  if (RowWith("SATA Mode") < 0) Press({kPlus});
  ASSERT_GE(RowWith("SATA Mode"), 0);
  Press({kMinus});
  EXPECT_EQ(Cached(kSetup, 64, 1), std::vector<UINT8>{0});
  EXPECT_LT(RowWith("SATA Mode"), 0);
  Press({kEscape});

  // A question of the driver: it hears the change, and the row it governs goes.
  Press({kRight});
  ASSERT_EQ(CurrentForm(), kMonitorForm);
  FocusPrompt(u"CPU Fan Control");
  ASSERT_EQ(RowsWith("Fan Profile"), 2);  // the CPU fan's and the chassis fan's
  const UINT16 fanQuestion = Focused()->Control.QuestionId;
  driverCalls.clear();
  Press({kMinus});
  EXPECT_EQ(RowsWith("Fan Profile"), 1);
  ASSERT_GE(driverCalls.size(), 2u);
  EXPECT_EQ(driverCalls[0].Action, EFI_BROWSER_ACTION_CHANGING);
  EXPECT_EQ(driverCalls[1].Action, EFI_BROWSER_ACTION_CHANGED);
  EXPECT_EQ(driverCalls[1].QuestionId, fanQuestion);

  // An ordered list: the second element moved up in the list's pop-up, stored when it closes.
  Press({kRight});
  ASSERT_EQ(CurrentForm(), kBootForm);
  FocusPrompt(u"Boot Option Priorities");
  const SETUP_CONTROL order = Focused()->Control;
  Press({kEnter, kDown, kPlus});
  WriteScreen("ordered_list_popup.txt");
  Press({kEnter});
  WriteScreen("boot_page.txt");
  EXPECT_EQ(Cached(order.VariableIndex, 0, 6), (std::vector<UINT8>{1, 0, 0, 0, 2, 0}));

  // A string and a date on the first page.
  Press({kLeft, kLeft, kLeft, kLeft});
  ASSERT_EQ(CurrentForm(), kMainForm);
  FocusPrompt(u"Asset Tag");
  EnterText(u"RACK-7");
  WriteText("string_popup.txt", screensBeforeKeys.back());
  EXPECT_EQ(Cached(kSetup, kAssetTag, 32), Utf16Field(u"RACK-7", 32));
  FocusPrompt(u"System Date");
  Type(u"03");
  Press({kTab});
  EFI_TIME now{};
  ASSERT_EQ(gRT->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Month, 3);
  WriteScreen("main_page.txt");

  // Saved through the navigation area's Save & Exit, confirmed.
  const int saveRow = RowWith("F4: Save & Exit");
  ASSERT_GE(saveRow, 0);
  Click(static_cast<UINT32>(saveRow), 70, kPointerSelect, {kEnter});
  EXPECT_EQ(app->Exit, 1);
  std::vector<UINT8> stored(439);
  UINTN size = stored.size();
  ASSERT_EQ(gRT->GetVariable(const_cast<CHAR16*>(u"Setup"), &SetupVariableGuid(), nullptr, &size, stored.data()),
            EFI_SUCCESS);
  EXPECT_EQ(stored[kCpuRatio], 42);
  EXPECT_EQ(std::vector<UINT8>(stored.begin() + kAssetTag, stored.begin() + kAssetTag + 32), Utf16Field(u"RACK-7", 32));
}

}  // namespace

namespace {

constexpr UINT32 kPasswordRecord = 5;
constexpr UINTN kAdministratorField = 40;
constexpr UINTN kPasswordFieldBytes = 40;

std::vector<UINT8> EncodedField(const std::u16string& text) {
  std::vector<UINT8> field = Utf16Field(text, kPasswordFieldBytes);
  CHAR16* encoded = EncodePasswordCopy(reinterpret_cast<const CHAR16*>(field.data()), field.size());
  std::vector<UINT8> bytes(reinterpret_cast<UINT8*>(encoded), reinterpret_cast<UINT8*>(encoded) + field.size());
  FreePool(encoded);
  return bytes;
}

bool Shown(const std::vector<std::string>& screens, const char* text) {
  for (const std::string& screen : screens) {
    if (screen.find(text) != std::string::npos) return true;
  }
  return false;
}

class BoardPasswords : public BoardSetup {
 protected:
  void OpenSecurityPage() {
    Press({kRight, kRight, kRight, kRight});
    ASSERT_EQ(CurrentForm(), kBootForm);
    FocusPrompt(u"Security");
    Press({kEnter});
    ASSERT_EQ(CurrentForm(), kSecurityForm);
    FocusPrompt(u"Administrator Password");
  }
};

// The stored field is what the encoding gives for the typed text, which is what the POST
// password prompt compares a typed password with.
TEST_F(BoardPasswords, AnAdministratorPasswordIsStoredAsItsEncodingAndTheTypedTextsAreWiped) {
  ASSERT_NO_FATAL_FAILURE(OpenSecurityPage());
  {
    FreeWatch watch(platform, u"7531#9");
    // No password yet: only the new one and its confirmation are asked.
    EnterText({u"7531#9", u"7531#9"});
    EXPECT_EQ(watch.FreesHoldingTheSecret(), 0u);
  }
  EXPECT_TRUE(Shown(screensBeforeKeys, "Create New Password"));
  EXPECT_TRUE(Shown(screensBeforeKeys, "Confirm New Password"));
  EXPECT_FALSE(Shown(screensBeforeKeys, "Enter Current Password"));
  EXPECT_EQ(Cached(kPasswordRecord, kAdministratorField, kPasswordFieldBytes), EncodedField(u"7531#9"));
}

TEST_F(BoardPasswords, AChangeAsksForTheCurrentPasswordAndRefusesAWrongOne) {
  ASSERT_NO_FATAL_FAILURE(OpenSecurityPage());
  EnterText({u"Secret1", u"secret1"});  // the record's passwords are compared in upper case
  const std::vector<UINT8> stored = Cached(kPasswordRecord, kAdministratorField, kPasswordFieldBytes);
  EXPECT_EQ(stored, EncodedField(u"SECRET1"));

  // A wrong current password ends the entry with a message.
  screensBeforeKeys.clear();
  EnterText({u"nope", u""});
  EXPECT_TRUE(Shown(screensBeforeKeys, "Enter Current Password"));
  EXPECT_TRUE(Shown(screensBeforeKeys, "Invalid Password"));
  EXPECT_FALSE(Shown(screensBeforeKeys, "Create New Password"));

  // The right one, then a new password too short for the question.
  screensBeforeKeys.clear();
  EnterText({u"secret1", u"ab", u""});
  EXPECT_TRUE(Shown(screensBeforeKeys, "Invalid Input Range"));
  EXPECT_EQ(Cached(kPasswordRecord, kAdministratorField, kPasswordFieldBytes), stored);

  // Clearing: an empty new password, confirmed with Yes, stores an empty field.
  EnterText({u"SECRET1", u"", u""});
  EXPECT_EQ(Cached(kPasswordRecord, kAdministratorField, kPasswordFieldBytes), std::vector<UINT8>(kPasswordFieldBytes));
}

}  // namespace
