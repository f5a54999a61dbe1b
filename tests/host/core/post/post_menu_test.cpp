// The menu and the text box of the POST display protocol, as another driver uses them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/hii/language_list.h"
#include "core/post/post_display.h"
#include "core/post/post_override.h"
#include "core/post/post_status.h"
#include "core/post/text_dialogs.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/action_input.h"
#include "textui/popup_list.h"

namespace {

constexpr EFI_STRING_ID kTitle = 0x200;
constexpr EFI_STRING_ID kFirstItem = 0x210;  // "Item 0", "Item 1", ...
constexpr EFI_STRING_ID kUserPrompt = 0x250;
constexpr EFI_STRING_ID kPinPrompt = 0x251;
constexpr EFI_STRING_ID kLongTitle = 0x252;

POST_MENU_ITEM Item(EFI_STRING_ID id, UINT8 attribute = 0) {
  POST_MENU_ITEM item{};
  item.StringId = id;
  item.Attribute = attribute;
  return item;
}

class PostMenuTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    std::map<EFI_STRING_ID, std::u16string> strings = {
        {1, u"English"},
        {kTitle, u"Pick one"},
        {kUserPrompt, u"User"},
        {kPinPrompt, u"PIN"},
        {kLongTitle, std::u16string(95, u'T')},
    };
    for (UINT16 i = 0; i < 30; ++i) strings[kFirstItem + i] = u"Item " + std::u16string(1, u'A' + i);
    handle = InstallOwnStrings(platform, strings);
    LoadLanguageList();
    keys = std::make_unique<TestKeyCodeInput>();
    gPostStatus = POST_STATUS_BOOT_OPTIONS_LOADED;
  }
  void TearDown() override {
    FreeLanguageList();
    TextScreenTest::TearDown();
  }
  EFI_STATUS Show(std::vector<POST_MENU_ITEM>& items, UINT16* selection) {
    return gPostDisplayProtocol.PostShowMenu(nullptr, kTitle, 0, items.data(), static_cast<UINT16>(items.size()),
                                             selection);
  }
  bool ConsoleShows(const std::string& text) { return ConsoleDump(platform).find(text) != std::string::npos; }

  EFI_HII_HANDLE handle = nullptr;
  std::unique_ptr<TestKeyCodeInput> keys;
};

// Thirty items with one disabled: moving passes over it and the index answered is the caller's.
TEST_F(PostMenuTest, ThirtyItemsWithADisabledOne) {
  std::vector<POST_MENU_ITEM> items;
  for (UINT16 i = 0; i < 30; ++i) items.push_back(Item(kFirstItem + i, i == 2 ? TUI_ITEM_DISABLED : 0));
  UINT16 selection = 1;
  PressLater(platform, {kDown, kDown, kEnter});
  bool shown = false;
  platform.Events().After(VirtualTime::Milliseconds(500), [&] { shown = ConsoleShows("Pick one"); });
  ASSERT_EQ(Show(items, &selection), EFI_SUCCESS);
  EXPECT_EQ(selection, 4) << "from item 1 past the disabled item 2 to 3, then 4";
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ConsoleShows("Pick one")) << "the screen under the menu is back";
  EXPECT_EQ(gTuiActionInput, nullptr);

  // A list longer than the screen scrolls to the end and wraps.
  selection = 0;
  PressLater(platform, {kUp, kEnter});
  ASSERT_EQ(Show(items, &selection), EFI_SUCCESS);
  EXPECT_EQ(selection, 29);
}

// The list shows items in its own order; the index answered is still the caller's, even when two
// items share their string.
TEST_F(PostMenuTest, AnswersTheCallersIndexWhateverTheListOrder) {
  std::vector<POST_MENU_ITEM> items = {Item(kFirstItem + 1, TUI_ITEM_STATIC), Item(1), Item(kFirstItem),
                                       Item(kFirstItem)};
  UINT16 selection = 0;
  PressLater(platform, {kDown, kEnter});
  ASSERT_EQ(Show(items, &selection), EFI_SUCCESS);
  EXPECT_EQ(selection, 3);
  EXPECT_EQ(items[1].Attribute, TUI_ITEM_HOT_KEY) << "an item of string 1 is marked in the caller's array";
  EXPECT_FALSE(ConsoleShows("English")) << "and left out of the list";
}

TEST_F(PostMenuTest, RefusalsAndEndings) {
  UINT16 selection = 0;
  std::vector<POST_MENU_ITEM> none = {Item(kFirstItem, TUI_ITEM_DISABLED), Item(1), Item(kFirstItem + 1, 3)};
  EXPECT_EQ(Show(none, &selection), EFI_UNSUPPORTED);
  EXPECT_FALSE(ConsoleShows("Pick one")) << "nothing is shown";
  EXPECT_EQ(Show(none, nullptr), EFI_INVALID_PARAMETER);
  gPostStatus = POST_STATUS_QUIET_BOOT_SCREEN;
  EXPECT_EQ(Show(none, &selection), EFI_NOT_READY);
  gPostStatus = POST_STATUS_BOOT_OPTIONS_LOADED;

  std::vector<POST_MENU_ITEM> items = {Item(kFirstItem), Item(kFirstItem + 1), Item(kFirstItem + 2, 3)};
  items[2].HotKey = {ScanCode::F1, 0, 0};
  selection = 40;  // out of range: the first selectable item
  PressLater(platform, {kEscape});
  EXPECT_EQ(Show(items, &selection), EFI_ABORTED);
  EXPECT_EQ(selection, 0);
  PressLater(platform, {kDown, {ScanCode::F1, 0}});
  EXPECT_EQ(Show(items, &selection), EFI_ABORTED) << "the menu hot key";
  EXPECT_EQ(selection, 1);
}

int gCalls;
UINT64 gUserData;
EFI_STATUS EFIAPI DisableTheNext(UINT64 userData, POST_MENU_ITEM* menu, UINT16* selection, POST_HOT_KEY*) {
  ++gCalls;
  gUserData = userData;
  menu[*selection + 1].Attribute = TUI_ITEM_DISABLED;
  return EFI_SUCCESS;
}

// An item's callback runs instead of ending the menu, and the list follows what it changed.
TEST_F(PostMenuTest, CallbackChangesTheItems) {
  gCalls = 0;
  std::vector<POST_MENU_ITEM> items = {Item(kFirstItem), Item(kFirstItem + 1), Item(kFirstItem + 2)};
  items[0].Callback = DisableTheNext;
  items[0].UserData = 0x1234;
  UINT16 selection = 0;
  PressLater(platform, {kEnter, kDown, kEnter});
  ASSERT_EQ(Show(items, &selection), EFI_SUCCESS);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gUserData, 0x1234u);
  EXPECT_EQ(selection, 2) << "Down passed over the item the callback disabled";
}

class PostTextBoxTest : public PostMenuTest {
 protected:
  EFI_STATUS Run(std::vector<TEXT_BOX_FIELD>& fields, EFI_STRING_ID title = kTitle, TEXT_BOX_CHECK check = nullptr) {
    return gPostDisplayProtocol.PostShowTextBox(handle, title, fields.data(), static_cast<UINT16>(fields.size()),
                                                check);
  }
  TEXT_BOX_FIELD Field(EFI_STRING_ID prompt, CHAR16* text, UINT8 length, UINT8 kind, UINT8 masked = 0) {
    TEXT_BOX_FIELD field{};
    field.PromptStringId = prompt;
    field.MaximumLength = length;
    field.InputKind = kind;
    field.Masked = masked;
    field.Text = text;
    return field;
  }
};

// A user name of letters and a masked PIN of digits: what does not fit a field's kind, punctuation
// included, is refused, and the texts come back only when the last field is confirmed.
TEST_F(PostTextBoxTest, FiltersByKindAndMasks) {
  CHAR16 user[9] = u"ab";
  CHAR16 pin[5] = u"";
  std::vector<TEXT_BOX_FIELD> fields = {Field(kUserPrompt, user, 8, 2), Field(kPinPrompt, pin, 4, 1, 1)};
  PressLater(platform, {Char(u'c'), Char(u'1'), Char(u'.'), kEnter, Char(u'a'), Char(u'7'), Char(u'-'), Char(u'4'),
                        Char(u'2'), Char(u'9'), Char(u'5')});
  platform.Events().After(VirtualTime::Milliseconds(2500), [this] {
    EXPECT_TRUE(ConsoleShows("User  [abc     ]")) << ConsoleDump(platform);
    EXPECT_TRUE(ConsoleShows("PIN  [****]"));
    EXPECT_FALSE(ConsoleShows("7429"));
    platform.Keyboard().Press(ScanCode::Null, u'\r');
  });
  FreeWatch watch(platform, u"7429");
  ASSERT_EQ(Run(fields), EFI_SUCCESS);
  EXPECT_GT(watch.Frees(), 0u);
  EXPECT_EQ(watch.FreesHoldingTheSecret(), 0u) << "the PIN's copies are wiped before they are freed";
  EXPECT_EQ(std::u16string(user), u"abc");
  EXPECT_EQ(std::u16string(pin), u"7429") << "the fifth digit did not fit";
}

BOOLEAN EFIAPI OnlyX(UINT16, CHAR16 character, const CHAR16*) { return character == u'x'; }

TEST_F(PostTextBoxTest, EscapeLeavesTheBuffersAndTheCallerChecks) {
  CHAR16 text[4] = u"q";
  std::vector<TEXT_BOX_FIELD> fields = {Field(kUserPrompt, text, 3, 4)};
  PressLater(platform, {Char(u'x'), kEscape});
  EXPECT_EQ(Run(fields, kTitle, OnlyX), EFI_ABORTED);
  EXPECT_EQ(std::u16string(text), u"q");

  PressLater(platform, {Char(u'y'), Char(u'x'), kBackspace, Char(u'x'), kEnter});
  EXPECT_EQ(Run(fields, 0xFFFF, OnlyX), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"qx");
}

TEST_F(PostTextBoxTest, Refusals) {
  CHAR16 text[4] = u"";
  std::vector<TEXT_BOX_FIELD> fields = {Field(kUserPrompt, text, 3, 0), Field(kPinPrompt, nullptr, 3, 0)};
  EXPECT_EQ(Run(fields), EFI_INVALID_PARAMETER);
  fields.pop_back();
  EXPECT_EQ(gPostDisplayProtocol.PostShowTextBox(nullptr, kTitle, fields.data(), 1, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(Run(fields, kLongTitle), EFI_UNSUPPORTED) << "wider than the screen";
}

struct TEXT_BOX_CALL {
  std::vector<TEXT_BOX_FIELD>* Fields;
  EFI_HII_HANDLE Handle;
  EFI_STATUS Status;
};

void EFIAPI AskFromNotification(EFI_EVENT, void* raw) {
  auto* call = static_cast<TEXT_BOX_CALL*>(raw);
  call->Status = gPostDisplayProtocol.PostShowTextBox(call->Handle, kTitle, call->Fields->data(), 1, nullptr);
}

// From a notification function: the box lowers the level for its time and puts it back.
TEST_F(PostTextBoxTest, WorksFromANotification) {
  CHAR16 text[4] = u"";
  std::vector<TEXT_BOX_FIELD> fields = {Field(kUserPrompt, text, 3, 0)};
  TEXT_BOX_CALL call{&fields, handle, EFI_NOT_STARTED};
  EFI_EVENT event = nullptr;
  ASSERT_EQ(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, AskFromNotification, &call, &event), EFI_SUCCESS);
  PressLater(platform, {Char(u'o'), Char(u'k'), kEnter});
  ASSERT_EQ(gBS->SignalEvent(event), EFI_SUCCESS);
  EXPECT_EQ(call.Status, EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"ok");
  gBS->CloseEvent(event);
}

// --- the override

std::vector<UINTN> gHanded;
int gOverrideCalls;
EFI_STATUS EFIAPI OverrideData(UINTN id, BOOLEAN, void*, void*) {
  gHanded.push_back(id);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI OverrideStart(EFI_HANDLE, EFI_SYSTEM_TABLE*) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI OverrideMessageBox(const CHAR16*, const CHAR16*, UINT32, UINT8* selection) {
  ++gOverrideCalls;
  *selection = 7;
  return EFI_SUCCESS;
}
UINTN EFIAPI OverrideStatus(void*, void*, void*, void*) { return 0x55; }

// Another driver's override takes the boxes; it is handed the core's data first, and it answers
// the status query only once it claimed it.
TEST_F(PostMenuTest, AnOverrideTakesTheCalls) {
  POST_DISPLAY_OVERRIDE_PROTOCOL override{};
  override.ShowMessageBox = OverrideMessageBox;
  override.GetStatus = OverrideStatus;
  override.Start = OverrideStart;
  override.SetData = OverrideData;
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(
      gBS->InstallProtocolInterface(&handle, &POST_DISPLAY_OVERRIDE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &override),
      EFI_SUCCESS);
  UINT8 selection = 0;
  EXPECT_EQ(gPostDisplayProtocol.PostShowMessageBox(u"T", u"M", 0, &selection), EFI_SUCCESS);
  EXPECT_EQ(gOverrideCalls, 1);
  EXPECT_EQ(selection, 7);
  EXPECT_EQ(gHanded, (std::vector<UINTN>{0, 3, 4, 5, 6, 7, 8, 9, 12, 13}));

  EXPECT_EQ(gPostDisplayProtocol.PostGetStatus(nullptr, nullptr, nullptr, nullptr), POST_STATUS_BOOT_OPTIONS_LOADED);
  gPostStateFlags[kPostOverrideClaimsStatus] = 1;
  gHanded.clear();
  EXPECT_EQ(gPostDisplayProtocol.PostGetStatus(nullptr, nullptr, nullptr, nullptr), 0x55u);
  EXPECT_EQ(gHanded, (std::vector<UINTN>{0, 3, 4, 6, 7, 8, 9, 12, 13})) << "no status once it is claimed";
}

}  // namespace
