#include "textui/popup_list.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "core/forms/ifr_bytes.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/action_input.h"
#include "textui/draw.h"

namespace {

constexpr EFI_STRING_ID kTitle = 0x200;
constexpr EFI_STRING_ID kHelp = 0x201;
constexpr EFI_STRING_ID kFirstItem = 0x210;  // "Item A", "Item B", ...
constexpr EFI_STRING_ID kSataMode = 0x240;
constexpr EFI_STRING_ID kFirstOption = 0x241;  // "Disabled", "Enabled", "Auto"

// A ONE_OF question with three options of one byte and its END.
std::vector<UINT8> OneOfWithThreeOptions() {
  std::vector<UINT8> ifr = {0x05, 0x80 | 17, kSataMode & 0xFF, kSataMode >> 8, 0, 0, 1, 0, 1, 0, 0x10, 0, 0, 0, 0,
                            2,    1};
  for (UINT8 i = 0; i < 3; ++i) {
    const EFI_STRING_ID option = kFirstOption + i;
    ifr.insert(ifr.end(), {0x09, 7, static_cast<UINT8>(option & 0xFF), static_cast<UINT8>(option >> 8), 0, 0, i});
  }
  ifr.insert(ifr.end(), {0x29, 2});
  return ifr;
}

// What the list reported: the index, or nothing for a cancel; unset while it reported nothing.
std::optional<std::optional<UINT16>> gReported;

void OnReport(TuiObject*, TuiObject*, void* index) {
  gReported = index ? std::optional<UINT16>(*static_cast<UINT16*>(index)) : std::nullopt;
}

POST_MENU_ITEM Item(EFI_STRING_ID id, UINT8 kind = TUI_ITEM_NORMAL, POST_HOT_KEY key = {}) {
  POST_MENU_ITEM item{};
  item.StringId = id;
  item.Attribute = kind;
  item.HotKey = key;
  return item;
}

class PopupListTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    std::map<EFI_STRING_ID, std::u16string> strings = {
        {kTitle, u"Please select boot device:"},
        {kHelp, u"\x2191 and \x2193 to move selection\r\nENTER to select boot device\r\nESC to boot using defaults"},
    };
    for (UINT16 i = 0; i < 30; ++i) strings[kFirstItem + i] = u"Item " + std::u16string(1, u'A' + i);
    strings[kSataMode] = u"SATA Mode";
    strings[kFirstOption] = u"Disabled";
    strings[kFirstOption + 1] = u"Enabled";
    strings[kFirstOption + 2] = u"Auto";
    InstallOwnStrings(platform, strings);
    gReported.reset();
  }
  void TearDown() override {
    TuiDestroy(list, TRUE);
    TextScreenTest::TearDown();
  }

  void Show(std::vector<POST_MENU_ITEM> items, UINT16 hidden = 0, EFI_STRING_ID title = 0, EFI_STRING_ID help = 0) {
    items_ = std::move(items);
    ASSERT_EQ(TuiNew(gTuiPopupListMethods, &list), EFI_SUCCESS);
    TUI_LIST_ITEMS descriptor{};
    descriptor.TitleId = title;
    descriptor.Count = static_cast<UINT16>(items_.size());
    descriptor.Items = items_.data();
    descriptor.HelpId = help;
    descriptor.HiddenTail = hidden;
    ASSERT_EQ(TuiPopupListSetItems(list, &descriptor), EFI_SUCCESS);
    TuiSetCallback(list, nullptr, OnReport, nullptr);
    TuiDraw(list);
  }

  // Items "Item A" onwards, all normal.
  static std::vector<POST_MENU_ITEM> Items(UINT16 count) {
    std::vector<POST_MENU_ITEM> items;
    for (UINT16 i = 0; i < count; ++i) items.push_back(Item(kFirstItem + i));
    return items;
  }

  void Press(TEST_KEY key) {
    TuiActionInput input{};
    input.Kind = TUI_INPUT_KEY;
    input.Data.Key.ScanCode = key.ScanCode;
    input.Data.Key.UnicodeChar = key.Character;
    EXPECT_EQ(TuiHandleAction(list, &input), EFI_SUCCESS);
    TuiDraw(list);
  }

  TuiPopupList* list = nullptr;

 private:
  std::vector<POST_MENU_ITEM> items_;
};

}  // namespace

TEST_F(PopupListTest, ScrollsFromTwentyShownItemsOnA100x31Screen) {
  struct CASE {
    UINT16 count, hidden;
    UINT8 scrolls;
  };
  for (const CASE& c : {CASE{19, 0, 0}, CASE{20, 0, 1}, CASE{22, 3, 0}}) {
    TuiDestroy(list, TRUE);
    list = nullptr;
    TuiClearScreenBuffer(0);
    Show(Items(c.count), c.hidden);
    EXPECT_EQ(list->Scrolling, c.scrolls) << c.count;
    const std::string top = ImageRow(list->Row + 1, list->Column + list->Width - 2, 1);
    EXPECT_EQ(top, c.scrolls ? "^" : " ") << c.count;
  }
}

TEST_F(PopupListTest, MovingPassesOverSeparatorsAndDisabledItemsAndWraps) {
  Show({Item(kFirstItem), Item(0), Item(kFirstItem + 1), Item(kFirstItem + 2), Item(kFirstItem + 3, TUI_ITEM_DISABLED),
        Item(kFirstItem + 4, TUI_ITEM_DISABLED)});
  Press(kDown);
  EXPECT_EQ(list->Selected, 2);  // over the separator
  Press(kUp);
  EXPECT_EQ(list->Selected, 0);
  Press(kUp);  // wraps to the last normal item, over the two disabled ones
  EXPECT_EQ(list->Selected, 3);
  Press(kDown);  // the last two are disabled: wraps to the first normal item
  EXPECT_EQ(list->Selected, 0);
}

TEST_F(PopupListTest, EnterReportsTheIndexAndEscapeReportsNone) {
  Show(Items(3));
  Press(kEnter);
  ASSERT_TRUE(gReported.has_value());
  EXPECT_EQ(*gReported, std::optional<UINT16>(0));
  Press(kDown);
  Press(kEscape);
  EXPECT_EQ(*gReported, std::nullopt);
}

TEST_F(PopupListTest, HotKeysSelectOrReportAndSkipDisabledItems) {
  Show({Item(kFirstItem), Item(kFirstItem + 1, TUI_ITEM_NORMAL, {ScanCode::Null, u'b', 0}),
        Item(kFirstItem + 2, TUI_ITEM_HOT_KEY, {ScanCode::F1, 0, 0}),
        Item(kFirstItem + 3, TUI_ITEM_DISABLED, {ScanCode::Null, u'd', 0})});
  Press({ScanCode::F1, 0});
  EXPECT_EQ(*gReported, std::optional<UINT16>(2));
  EXPECT_EQ(list->Selected, 0);  // a kind-2 item reports without moving the highlight
  gReported.reset();
  Press(Char(u'd'));
  EXPECT_FALSE(gReported.has_value());
  Press(Char(u'b'));
  EXPECT_EQ(*gReported, std::optional<UINT16>(1));
  EXPECT_EQ(list->Selected, 1);
}

TEST_F(PopupListTest, EmptyListDrawsAndCancels) {
  Show({});
  Press(kUp);
  Press(kDown);
  Press(Char(u'x'));
  Press(kEnter);
  ASSERT_TRUE(gReported.has_value());
  EXPECT_EQ(*gReported, std::nullopt);
}

TEST_F(PopupListTest, WindowFollowsTheSelectionWithItsThumb) {
  Show(Items(25));
  ASSERT_EQ(list->Height, 21);
  EXPECT_EQ(list->LastVisible, 18);
  for (int i = 0; i < 19; ++i) Press(kDown);
  EXPECT_EQ(list->Selected, 19);
  EXPECT_EQ(list->FirstVisible, 1);
  EXPECT_EQ(list->LastVisible, 19);
  EXPECT_EQ(ImageRow(list->Row + 19, list->Column + 2, 6), "Item T");
  for (int i = 0; i < 5; ++i) Press(kDown);
  EXPECT_EQ(list->FirstVisible, 6);
  EXPECT_EQ(ImageRow(list->Row + list->Height - 3, list->Column + list->Width - 2, 1), "#");
  Press(kDown);  // wraps to the first item, and the window with it
  EXPECT_EQ(list->Selected, 0);
  EXPECT_EQ(list->FirstVisible, 0);
  EXPECT_EQ(ImageRow(list->Row + 2, list->Column + list->Width - 2, 1), "#");
}

TEST_F(PopupListTest, BootMenuOnTheConsole) {
  Show({Item(kFirstItem), Item(kFirstItem + 1), Item(0), Item(kFirstItem + 2, TUI_ITEM_DISABLED), Item(kFirstItem + 3)},
       0, kTitle, kHelp);
  Press(kDown);
  TuiMarkAllRowsDirty();
  TuiFlushScreen();
  std::cout << ConsoleDump(platform);
  std::vector<std::string> rows;
  for (UINTN row = 10; row <= 22; ++row) rows.push_back(ConsoleRow(platform, row, 31, 37));
  const std::vector<std::string> expected = {
      "+-----------------------------------+",  // the title area
      "|     Please select boot device:    |",  //
      "+-----------------------------------+",  // joined to the list
      "| Item A                            |",  //
      "| Item B                            |",  //
      "+-----------------------------------+",  // the separator item
      "| Item C                            |",  //
      "| Item D                            |",  //
      "+-----------------------------------+",  // joined to the help area
      "| ? and ? to move selection         |",  //
      "| ENTER to select boot device       |",  //
      "| ESC to boot using defaults        |",  //
      "+-----------------------------------+",
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(platform.TextOut().Cell(33, 14).Attribute, 0x0F);  // the selected item
  EXPECT_EQ(platform.TextOut().Cell(33, 13).Attribute, 0x1F);
  EXPECT_EQ(platform.TextOut().Cell(33, 16).Attribute, 0x17);  // the disabled one is grey
  EXPECT_EQ(platform.TextOut().Cell(31, 15).Char, BoxChar::TeeRight);
  EXPECT_EQ(platform.TextOut().Cell(31, 10).Char, BoxChar::TopLeft);
}

TEST_F(PopupListTest, OptionModeListsTheQuestionsOptions) {
  const std::vector<UINT8> ifr = OneOfWithThreeOptions();
  IfrBlockAdd(ifr.data(), ifr.size());
  SETUP_CONTROL record{};
  record.HiiHandle = ~UINT64{0};
  record.Type = CTRL_ONE_OF;
  record.Flags = CF_DISPLAYABLE;
  record.Opcode = ifr.data();
  ASSERT_EQ(TuiNew(gTuiPopupListMethods, &list), EFI_SUCCESS);
  ASSERT_EQ(TuiInitialize(list, &record), EFI_SUCCESS);
  TuiSetCallback(list, nullptr, OnReport, nullptr);
  EXPECT_EQ(list->ItemCount, 3);
  EXPECT_EQ(list->Height, 5);
  EXPECT_EQ(list->Width, 9 + 3 + 4 + 4);  // the title's width sets it
  TuiDraw(list);
  EXPECT_EQ(ImageRow(list->Row, list->Column, list->Width), "+--- SATA Mode ----+");
  EXPECT_EQ(ImageRow(list->Row + 1, list->Column, list->Width), "| Disabled         |");
  EXPECT_EQ(ImageRow(list->Row + 3, list->Column, list->Width), "| Auto             |");
  Press(kDown);
  Press(kEnter);
  EXPECT_EQ(*gReported, std::optional<UINT16>(1));
  Press({ScanCode::PageDown, 0});
  EXPECT_EQ(list->Selected, 2);
  Press({ScanCode::PageUp, 0});
  EXPECT_EQ(list->Selected, 0);
  Press(kUp);  // wraps to the last option
  EXPECT_EQ(list->Selected, 2);
  IfrBlockRemove(ifr.data());
}
