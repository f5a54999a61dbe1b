// The Advanced Mode frame built from the board's own forms: its tabs, the trees of its pages, the
// rows of their controls, the walk between pages, and the panels around them.
#include "gui/pages/advanced/adv_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/forms/conditions.h"
#include "core/variables/board_item_control.h"
#include "gui/pages/advanced/adv_panels.h"
#include "gui/pages/board_info/board_info.h"
#include "gui/pages/common/page_template.h"
#include "gui/pages/common/ui_language.h"
#include "resources/string_ids.h"
#include "tests/host/textui/pages/board_setup.h"

// The hot keys that the bar buttons stand for, recorded.
std::vector<UINT16> gHotKeysRun;
// A handler is not told which key ran it, so the scan code is a template argument and each table
// entry gets a function of its own that records its code.
template <UINT16 kScan>
void RecordHotKey(TuiObject*, TuiObject*, void*) {
  gHotKeysRun.push_back(kScan);
}
// Three entries record their key and the others have no handler. A test that presses a further bar
// button needs a handler in that button's entry first.
const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {0x0D, 0, 0, RecordHotKey<0x0D>, 0},
    {0x11, 0, 0, RecordHotKey<0x11>, 0},
    {0x12, 0, 0, nullptr, 0},
    {0x16, 0, 0, nullptr, 0},
    {0x10, 0, 0, nullptr, 0},
    {0x14, 0, 0, nullptr, 0},
    {0x0C, 0, 0, nullptr, 1},
    {0x0F, 0, 0, nullptr, 1},
    {0x0B, 0, 0, RecordHotKey<0x0B>, 1},
    {0x17, 0, 0, nullptr, 0},
    {0x15, 0, 0, nullptr, 0},
};

namespace {

constexpr UINT16 kFavoritesForm = 0x2713;
constexpr EFI_GUID kGlobalVariable = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
constexpr UINT16 kUsbForm = 0x2732;

class AdvFrame : public BoardSetup {
 protected:
  // Tests fill gBoardInfo with counts and a reading function of their own. It is a global, so it
  // is emptied here, or the next test would build its frame from the readings of the last one.
  void TearDown() override {
    gBoardInfo = BOARD_INFO_PROVIDERS{};
    BoardSetup::TearDown();
  }

  static PAGE_NODE* Node(UINT32 nodeId) { return PageNodeFindById(gAdvFrameRoot, nodeId); }
  static UI_CONTROL_DESC* Control(const PAGE_NODE* node) { return static_cast<UI_CONTROL_DESC*>(node->Data); }
  static UINT16 TabForm(const PAGE_NODE* tabPage) { return Control(tabPage)->FormId; }
  // Searches below the given page and not from the root: the same row list id is used on each
  // page, and a search of the whole frame could end in another page's rows.
  static PAGE_NODE* Rows(PAGE_NODE* tabPage) { return PageNodeFindById(tabPage, ADV_NODE_ROW_LIST); }
  static PAGE_NODE* TabOf(UINT16 formId) { return AdvFindTabByMenuKey(formId); }
  static std::vector<const PAGE_NODE*> Children(const PAGE_NODE* node) {
    std::vector<const PAGE_NODE*> children;
    for (const PAGE_NODE* child = node->FirstChild; child != nullptr; child = child->Next) children.push_back(child);
    return children;
  }
  // The place of "Setup" in the board's list is looked up by name, passing over empty slots. When
  // it is missing the test is marked as failed but goes on with index 0, so later failures in the
  // same test may only follow from this one.
  static UINT32 SetupIndex() {
    for (UINT32 i = 0; i < OffsetListCount(gVariableList); ++i) {
      const SETUP_VARIABLE* variable = SetupVariableAt(i);
      if (variable != nullptr && std::u16string(variable->Name) == u"Setup") return i;
    }
    ADD_FAILURE() << "no Setup variable";
    return 0;
  }
  // The loaded text is pool memory that PoolPtr releases on return, hence the copy. A string that
  // cannot be loaded comes back empty.
  static std::u16string OwnString(EFI_STRING_ID id) {
    const PoolPtr<CHAR16> text(HiiLoadString(kOwnStrings, id, nullptr));
    return text ? std::u16string(text.Get()) : std::u16string();
  }
  // Stores exactly as many bytes as it is given, which lets a test create a variable that is too
  // short. A failed ASSERT_EQ leaves this helper and not the test that called it.
  static void SetBoardItemControl(std::vector<UINT8> bytes) {
    ASSERT_EQ(gRT->SetVariable(const_cast<CHAR16*>(kBoardItemControlName), &BOARD_ITEM_CONTROL_VARIABLE_GUID,
                               EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, bytes.size(), bytes.data()),
              EFI_SUCCESS);
  }
};

TEST_F(AdvFrame, OneTabPerTopLevelPageInMenuOrderAndTheRootGetsNone) {
  AdvBuildFrame();
  ASSERT_NE(gAdvFrameRoot, nullptr);
  std::vector<UINT16> forms;
  for (const PAGE_NODE* tab : Children(Node(ADV_NODE_TAB_STRIP))) {
    const auto* record = static_cast<const ADV_TAB_RECORD*>(PageItemRecord(tab));
    ASSERT_NE(record, nullptr);
    // Right after the build no sub page has been shown yet, so each tab remembers its own page.
    // ATabReopensTheSubPageLastShownUnderItAndTheBackLinkLeadsUp covers what happens to the record
    // later.
    EXPECT_EQ(record->RememberedPage, record->PageNumber);
    EXPECT_EQ(record->Activate, &AdvOnTabActivated);
    EXPECT_EQ(tab->NodeId, ADV_NODE_TAB);
    forms.push_back(record->FormId);
  }
  EXPECT_EQ(forms, (std::vector<UINT16>{0x2713, 0x2714, 0x2719, 0x271A, 0x271D, 0x271F, 0x2721, 0x2722}));
  EXPECT_EQ(gAdvRootPageNumber, PageOfForm(ADV_FORM_ROOT));

  // The start page and the prebuilt ones that the board has are there; the others come later.
  for (UINT16 form : {UINT16{ADV_FORM_START}, UINT16{0x2719}, UINT16{0x271A}, kFavoritesForm, UINT16{0x271D}})
    EXPECT_NE(TabOf(form), nullptr) << form;
  // The processor page has no tree yet at this point. Tests that look at its rows must build it
  // with AdvBuildPageTrees or open it with AdvOpenPage first, or TabOf gives them null.
  EXPECT_EQ(TabOf(kCpuForm), nullptr);
  EXPECT_EQ(TabOf(ADV_FORM_NEVER_SHOWN), nullptr);
}

TEST_F(AdvFrame, RowsMirrorEachControlWithItsPromptAndValue) {
  AdvBuildFrame();
  // The Advanced page: submenus only, each with the REF arrow first and a button prompt, no value.
  PAGE_NODE* advanced = TabOf(kAdvancedForm);
  ASSERT_NE(advanced, nullptr);
  const auto advancedRows = Children(Rows(advanced));
  ASSERT_EQ(advancedRows.size(), 5U);
  for (const PAGE_NODE* row : advancedRows) {
    EXPECT_EQ(row->NodeId, ADV_ROW_SUBMENU);
    const auto parts = Children(row);
    ASSERT_EQ(parts.size(), 2U);
    EXPECT_EQ(parts[0]->NodeId, ADV_NODE_REF_ARROW);
    EXPECT_EQ(parts[1]->NodeId, ADV_PROMPT_BUTTON);
    EXPECT_EQ(parts[1]->WidgetType, WIDGET_TEXT_BUTTON);
    EXPECT_EQ(Control(row)->RowCallback, &AdvShowItemHelp);
  }

  // A page of check boxes and a one-of: prompt and value by control type.
  AdvBuildPageTrees(PageOfForm(kCpuForm), PageOfForm(kCpuForm) + 1);
  const auto cpuRows = Children(Rows(TabOf(kCpuForm)));
  ASSERT_EQ(cpuRows.size(), 5U);  // the back link and four controls
  struct CASE {
    UINT32 Prompt;
    UINT32 ValueWidget;
  };
  const CASE cases[] = {{ADV_PROMPT_CHECKBOX, WIDGET_TWO_WAY_TOGGLE},
                        {ADV_PROMPT_CHECKBOX, WIDGET_TWO_WAY_TOGGLE},
                        {ADV_PROMPT_ONE_OF, WIDGET_DROP_DOWN},
                        {ADV_PROMPT_CHECKBOX, WIDGET_TWO_WAY_TOGGLE}};
  // Row 0 is the back link, so case i belongs to row i + 1: the one-of, case 2, is checked on
  // cpuRows[3].
  for (UINTN i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto parts = Children(cpuRows[i + 1]);
    ASSERT_EQ(parts.size(), 2U);
    EXPECT_EQ(parts[0]->NodeId, cases[i].Prompt);
    EXPECT_EQ(Control(parts[1])->TypeId, UI_TYPE_VALUE);
    EXPECT_EQ(parts[1]->WidgetType, cases[i].ValueWidget);
  }

  // Subtitles get a heading row with no value; texts keep their value.
  const auto mainRows = Children(Rows(TabOf(ADV_FORM_START)));
  ASSERT_GE(mainRows.size(), 2U);
  EXPECT_EQ(mainRows[0]->NodeId, ADV_ROW_HEADING);
  // One part means a prompt and no value, as for a subtitle. The next row has the same heading id
  // but two parts, so the id alone does not tell a subtitle from a text.
  EXPECT_EQ(Children(mainRows[0]).size(), 1U);
  EXPECT_EQ(mainRows[1]->NodeId, ADV_ROW_HEADING);
  EXPECT_EQ(Children(mainRows[1])[0]->NodeId, ADV_PROMPT_TEXT);
  EXPECT_EQ(Children(mainRows[1]).size(), 2U);
}

TEST_F(AdvFrame, ASubPageLinksBackToItsParentAndATopPageBuiltAloneDoesNot) {
  AdvBuildFrame();
  AdvBuildPageTrees(PageOfForm(kSataForm), PageOfForm(kSataForm) + 1);
  // A sub page puts the link in front of its controls, as its first row. The row holds the arrow
  // and then the button, and it is the button that carries the record with the parent's page
  // number.
  const PAGE_NODE* back = Rows(TabOf(kSataForm))->FirstChild;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->NodeId, ADV_ROW_BACK_LINK);
  const auto parts = Children(back);
  ASSERT_EQ(parts.size(), 2U);
  EXPECT_EQ(parts[0]->NodeId, ADV_NODE_BACK_ARROW);
  const auto* record = static_cast<const ADV_BACK_LINK_RECORD*>(PageItemRecord(parts[1]));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ParentPageNumber, PageOfForm(kAdvancedForm));
  EXPECT_EQ(record->Activate, &AdvOnBackLink);

  // A top page whose parent is the root page, built on its own when the walk never meets the root.
  const UINT32 boot = PageOfForm(kBootForm);
  auto* page = const_cast<SETUP_PAGE*>(SetupPageAt(boot));
  // Writes the parent into the page's record in place, before the tree is built from it. With the
  // root as parent the page must still come out as a top page, so having a parent is not enough to
  // get a back link.
  page->ParentPageNumber = static_cast<UINT16>(PageOfForm(ADV_FORM_ROOT));
  AdvBuildPageTrees(boot, boot + 1);
  ASSERT_NE(TabOf(kBootForm), nullptr);
  EXPECT_NE(Rows(TabOf(kBootForm))->FirstChild->NodeId, ADV_ROW_BACK_LINK);
}

TEST_F(AdvFrame, EveryNodeOfARowCarriesItsControlsState) {
  // RAID greys out the link power management row; no controller suppresses the others.
  const UINT8 raid = 1;
  // The value is set before the frame is built, so that the trees are made with the states it
  // leads to. The arguments are the variable's index, the byte offset, the size and the new bytes.
  ASSERT_EQ(VarCacheSetValue(SetupIndex(), 65, 1, &raid), EFI_SUCCESS);
  AdvBuildFrame();
  AdvBuildPageTrees(PageOfForm(kSataForm), PageOfForm(kSataForm) + 1);
  std::vector<UINT8> states;
  for (const PAGE_NODE* row : Children(Rows(TabOf(kSataForm)))) {
    if (row->NodeId == ADV_ROW_BACK_LINK) continue;
    // A row and its parts are separate nodes with a state each. They have to agree, or a greyed
    // out row could still show a live value.
    for (const PAGE_NODE* part : Children(row)) EXPECT_EQ(Control(part)->State, Control(row)->State);
    states.push_back(Control(row)->State);
  }
  EXPECT_EQ(states, (std::vector<UINT8>{CONTROL_NORMAL, CONTROL_NORMAL, CONTROL_NORMAL, CONTROL_DISABLED}));

  const UINT8 off = 0;
  ASSERT_EQ(VarCacheSetValue(SetupIndex(), 64, 1, &off), EFI_SUCCESS);
  // The states are wanted for the new value, so the frame is freed and built again. The root is
  // cleared between the two, since it would otherwise go on pointing at the freed tree.
  PageTemplateTreeFree(gAdvFrameRoot);
  gAdvFrameRoot = nullptr;
  AdvBuildFrame();
  AdvBuildPageTrees(PageOfForm(kSataForm), PageOfForm(kSataForm) + 1);
  states.clear();
  for (const PAGE_NODE* row : Children(Rows(TabOf(kSataForm))))
    if (row->NodeId != ADV_ROW_BACK_LINK) states.push_back(Control(row)->State);
  // Byte 64 is now 0 and hides three rows. The link power row was disabled in the first half and
  // is hidden here although byte 65 still holds 1, so hiding wins over greying out.
  EXPECT_EQ(states, (std::vector<UINT8>{CONTROL_NORMAL, CONTROL_HIDDEN, CONTROL_HIDDEN, CONTROL_HIDDEN}));
}

TEST_F(AdvFrame, TheBoardCanHideTheSecondLogoAndAShortVariableCountsAsAbsent) {
  struct CASE {
    std::vector<UINT8> Bytes;
    UINTN RootChildren;
  };
  AdvBuildFrame();
  // Counts the root's children without the variable and compares the cases with that, so the test
  // does not depend on how many parts the frame has.
  const UINTN full = Children(gAdvFrameRoot).size();
  const CASE cases[] = {
      {std::vector<UINT8>(kBoardItemControlSize, 0), full},
      {[] {
         std::vector<UINT8> bytes(kBoardItemControlSize, 0);
         // Byte 9 alone makes the difference: with it set the root has one child fewer. The last
         // case has nine bytes of 1, offsets 0 to 8, and must leave the frame whole.
         bytes[9] = 1;
         return bytes;
       }(),
       full - 1},
      {std::vector<UINT8>(9, 1), full},  // byte 9 is not there
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.Bytes.size());
    SetBoardItemControl(c.Bytes);
    // Cleared in each round, so that the checks below cannot pass on the tree of the case before.
    gAdvFrameRoot = nullptr;
    AdvBuildFrameTree();
    ASSERT_NE(gAdvFrameRoot, nullptr);
    EXPECT_EQ(Children(gAdvFrameRoot).size(), c.RootChildren);
    EXPECT_NE(Node(ADV_NODE_MONITOR), nullptr);
    EXPECT_NE(Node(ADV_NODE_SETUP_PAGES), nullptr);
  }
}

TEST_F(AdvFrame, ATabReopensTheSubPageLastShownUnderItAndTheBackLinkLeadsUp) {
  AdvBuildFrame();
  const UINT16 sata = static_cast<UINT16>(PageOfForm(kSataForm));
  AdvOpenPage(sata);
  ASSERT_NE(gAdvCurrentTab, nullptr);
  EXPECT_EQ(TabForm(gAdvCurrentTab), kSataForm);
  EXPECT_EQ(gAdvCurrentPageNumber, sata);

  // Another tab, then the Advanced tab again: the SATA page comes back.
  PAGE_NODE* bootTab = AdvFindTabButton(kBootForm);
  // Calls the tab's callback with the button's own Data, which is how the callback learns the tab
  // it is for. The tab list itself is not needed for the call.
  ASSERT_EQ(AdvOnTabActivated(bootTab->Data, nullptr, 0, 0), EFI_SUCCESS);
  EXPECT_EQ(TabForm(gAdvCurrentTab), kBootForm);
  PAGE_NODE* advancedTab = AdvFindTabButton(kAdvancedForm);
  ASSERT_EQ(AdvOnTabActivated(advancedTab->Data, nullptr, 0, 0), EFI_SUCCESS);
  EXPECT_EQ(TabForm(gAdvCurrentTab), kSataForm);
  EXPECT_EQ(gAdvPreviousTab, TabOf(kBootForm));

  // Its back link opens the Advanced page.
  PAGE_NODE* backButton = Rows(gAdvCurrentTab)->FirstChild->FirstChild->Next;
  ASSERT_EQ(AdvOnBackLink(backButton->Data, nullptr, 0, 0), EFI_SUCCESS);
  EXPECT_EQ(TabForm(gAdvCurrentTab), kAdvancedForm);
}

TEST_F(AdvFrame, FromTheFavouritesOneStepBackReturnsToTheFavouritesList) {
  AdvBuildFrame();
  gAdvFromFavorites = 1;
  gAdvFavoritesDepth = 0;
  AdvOpenPage(static_cast<UINT16>(PageOfForm(kUsbForm)));
  // Opening a page while gAdvFromFavorites is set raises the depth from 0 to 1. The step back
  // brings it to 0 again, and there the favourites list opens in place of the page's own parent.
  EXPECT_EQ(gAdvFavoritesDepth, 1);
  PAGE_NODE* backButton = Rows(gAdvCurrentTab)->FirstChild->FirstChild->Next;
  ASSERT_EQ(AdvOnBackLink(backButton->Data, nullptr, 0, 0), EFI_SUCCESS);
  EXPECT_EQ(TabForm(gAdvCurrentTab), kFavoritesForm);
  EXPECT_EQ(gAdvFavoritesDepth, 0);
  // The favourites tab remembers what was shown below it.
  EXPECT_EQ(static_cast<ADV_TAB_RECORD*>(PageItemRecord(AdvFindTabButton(kFavoritesForm)))->RememberedPage,
            PageOfForm(kFavoritesForm));
}

TEST_F(AdvFrame, TheFocusedRowsHelpIsRememberedAndFoundAgain) {
  AdvBuildFrame();
  AdvOpenPage(static_cast<UINT16>(PageOfForm(kCpuForm)));
  const auto rows = Children(Rows(gAdvCurrentTab));
  ASSERT_GE(rows.size(), 4U);
  // Called with the row's Data, as when the row gets the focus. The row is then found again from
  // the page alone, which is what returning to a page needs.
  AdvShowItemHelp(rows[3]->Data, nullptr, 0, 0);
  EXPECT_EQ(AdvFindRememberedRow(gAdvCurrentTab), rows[3]);
}

// Each pair of readings takes two item rows, and a single one left over takes a wide row. Five CPU
// readings are 2 + 2 + 1, so four item rows and a wide one; three voltages are 2 + 1. The memory
// group has no readings and leaves out its heading and separator too.
TEST_F(AdvFrame, TheMonitorPanelPutsTwoReadingsToALineAndAnOddLastOneAlone) {
  gBoardInfo.CpuItemCount = 5;
  gBoardInfo.MemoryItemCount = 0;  // a board without memory readings
  gBoardInfo.VoltageItemCount = 3;
  AdvBuildFrame();
  std::vector<UINT32> ids;
  for (const PAGE_NODE* row : Children(Node(ADV_NODE_MONITOR_INNER))) ids.push_back(row->NodeId);
  const std::vector<UINT32> expected = {
      ADV_NODE_MONITOR_HEADING_ROW,  // the panel title
      ADV_NODE_MONITOR_HEADING_ROW, ADV_NODE_MONITOR_ITEM_ROW,    ADV_NODE_MONITOR_ITEM_ROW,
      ADV_NODE_MONITOR_ITEM_ROW,    ADV_NODE_MONITOR_ITEM_ROW,    ADV_NODE_MONITOR_WIDE_ROW,  // CPU: 5
      ADV_NODE_MONITOR_SEPARATOR,   ADV_NODE_MONITOR_HEADING_ROW, ADV_NODE_MONITOR_ITEM_ROW,
      ADV_NODE_MONITOR_ITEM_ROW,    ADV_NODE_MONITOR_WIDE_ROW,  // voltages: 3
  };
  EXPECT_EQ(ids, expected);
  // Index 6 is the wide row of the CPU group: the panel title, the group's heading and four item
  // rows come before it.
  const PAGE_NODE* wide = Children(Node(ADV_NODE_MONITOR_INNER))[6];
  EXPECT_EQ(wide->FirstChild->NodeId, ADV_NODE_MONITOR_WIDE_LABEL);
  EXPECT_EQ(wide->FirstChild->Next->NodeId, ADV_NODE_MONITOR_WIDE_VALUE);
}

// Replaces the caller's text with a new pool copy. An unknown key returns before anything is
// freed, so the old text stays valid and the panel goes on showing "N/A". The zeroed buffer
// supplies the terminator, since the loop stops in front of it.
EFI_STATUS ReadingOf(INT32 key, CHAR16** out, UINT64*) {
  // The board knows the CPU temperature and the 12 V rail only.
  const CHAR16* text = key == 6 ? u"85 \u00B0C" : key == 15 ? u"12.096 V" : nullptr;
  if (text == nullptr) return EFI_NOT_FOUND;
  FreePool(*out);
  auto* copy = static_cast<CHAR16*>(PoolAllocZeroed(81 * sizeof(CHAR16)));
  for (UINTN i = 0; text[i] != 0; ++i) copy[i] = text[i];
  *out = copy;
  return EFI_SUCCESS;
}

TEST_F(AdvFrame, TheMonitorReadsOneValuePerTickAndRepaintsAfterAFullPass) {
  gBoardInfo.GetInfoText = ReadingOf;
  AdvBuildFrame();
  PAGE_NODE* panel = Node(ADV_NODE_MONITOR);
  // A fresh tree may already be marked for painting. The marks are cleared so that the later check
  // on the panel sees what the ticks did and nothing else.
  PageNodeForEachPreOrder(panel, [](PAGE_NODE* node) { node->DirtyLevel = DIRTY_CLEAN; });
  EXPECT_EQ(OwnString(STR_HWM_CPU_TEMPERATURE), u"N/A");
  AdvRefreshMonitorPanel(0);  // frequency: no reading
  EXPECT_EQ(OwnString(STR_HWM_CPU_TEMPERATURE), u"N/A");
  AdvRefreshMonitorPanel(0);
  EXPECT_EQ(OwnString(STR_HWM_CPU_TEMPERATURE), u"85 \u00B0C");
  // With the two ticks above this makes 1 + 1 + 9 = 11, and the position stands at 11. The twelfth
  // tick ends the pass and reads the first value of the next one, which leaves the position at 1.
  for (int i = 0; i < 9; ++i) AdvRefreshMonitorPanel(0);
  EXPECT_EQ(OwnString(STR_HWM_12V_VALUE), u"12.096 V");
  EXPECT_EQ(OwnString(STR_HWM_5V_VALUE), u"N/A");
  EXPECT_EQ(gMonitorRefreshPos, 11U);
  EXPECT_EQ(panel->DirtyLevel, DIRTY_CLEAN);  // no repaint yet
  AdvRefreshMonitorPanel(0);                  // the pass is over: the panel is refreshed
  EXPECT_EQ(gMonitorRefreshPos, 1U);
}

TEST_F(AdvFrame, TheLanguageListShowsEveryLanguageAndTakesTheChoice) {
  const char codes[] = "en-US;fr-FR;de-DE";
  ASSERT_EQ(gRT->SetVariable(const_cast<CHAR16*>(u"PlatformLangCodes"), &kGlobalVariable,
                             EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, sizeof(codes),
                             const_cast<char*>(codes)),
            EFI_SUCCESS);
  LoadLanguageList();
  ASSERT_EQ(gLanguageCount, 3U);
  std::vector<const CHAR16*> items(gLanguageCount);
  // Current starts at 99, outside the list, so finding 0 there proves that the callback wrote it.
  LANG_LIST_FILL fill{items.data(), 0, 99};
  ASSERT_EQ(LangListCallback(nullptr, &fill, 0, kLangListFill), EFI_SUCCESS);
  EXPECT_EQ(fill.Count, gLanguageCount);
  EXPECT_EQ(items[1], gLanguageList[1].Name);
  EXPECT_EQ(fill.Current, 0U);

  // The last argument selects the job: with kLangListFill the second argument is a fill request,
  // with 0 it points to the index of the chosen language.
  UINT32 chosen = 1;
  ASSERT_EQ(LangListCallback(nullptr, &chosen, 0, 0), EFI_SUCCESS);
  EXPECT_STREQ(gUiLanguage, gLanguageList[1].Code);
  ASSERT_EQ(LangListCallback(nullptr, &fill, 0, kLangListFill), EFI_SUCCESS);
  EXPECT_EQ(fill.Current, 1U);

  // An index equal to the count is the first one past the end, so this checks the limit itself.
  UINT32 outside = gLanguageCount;
  EXPECT_EQ(LangListCallback(nullptr, &outside, 0, 0), EFI_INVALID_PARAMETER);
}

TEST_F(AdvFrame, BarButtonsDoWhatTheirHotKeysDo) {
  AdvBuildFrame();
  for (UINT32 item : {UINT32{ADV_ITEM_HOT_KEYS}, UINT32{ADV_ITEM_ORO_MODE}}) {
    PAGE_NODE* button = PageNodeFindByItemId(gAdvFrameRoot, item);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->CallbackFlag, 1);
    PageItemRecord(button)->Activate(button->Data, nullptr, 0, 0);
  }
  // The hot keys item stands for 0x0B and the mode item for 0x11, in the order they were pressed.
  // gHotKeysRun is a global that the fixture does not empty, so another test in this process that
  // runs a hot key would have to clear it.
  EXPECT_EQ(gHotKeysRun, (std::vector<UINT16>{0x0B, 0x11}));
}

TEST_F(AdvFrame, TheFrameAndTheDashboardEachHaveAnFaqPanelOfTheSameShape) {
  AdvBuildFrame();
  OroBuildFaqPage();
  ASSERT_NE(gAdvFaqPage, nullptr);
  ASSERT_NE(gOroFaqPage, nullptr);
  // The two panels use node ids of their own but number them alike from the first: the text is the
  // first id plus 4, so 30778 in one and 47248 in the other.
  for (auto [panel, firstNode] : {std::pair{gAdvFaqPage, 30774U}, std::pair{gOroFaqPage, 47244U}}) {
    EXPECT_EQ(panel->NodeId, firstNode);
    EXPECT_EQ(PageItemDescriptor(panel)->TypeId, 0x10100U);
    const PAGE_NODE* text = PageNodeFindById(panel, firstNode + 4);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(PageItemDescriptor(text)->TypeId, 0x10013U);
    EXPECT_EQ(PageItemRecord(text)->Head, STR_ADV_FAQ_PANEL);
    EXPECT_EQ(FindAttribute(panel->Attributes, ATTR_X)->ValueAs<INT32>(), 700);
  }
}

TEST(AdvTooltip, ShownBelowThePointerWhereItFitsAndTheHotKeysTipMovesLeft) {
  struct CASE {
    INT32 X, Y;
    bool MoveLeft;
    bool Shown;
    INT32 BoxX, BoxY;
  };
  // The box goes 32 below the pointer: 40 gives 72. At x 950 or y 720 it does not fit into 1024 by
  // 768 and is not shown, unless MoveLeft allows it to shift, which turns 950 into 899. MoveLeft
  // is not tried together with a pointer that is too low.
  const CASE cases[] = {
      {100, 40, false, true, 100, 72},
      {950, 40, false, false, 0, 0},
      {100, 720, false, false, 0, 0},
      {950, 40, true, true, 899, 72},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.X * 10000 + c.Y);
    INT32 x = 0;
    INT32 y = 0;
    EXPECT_EQ(AdvTooltipPlace(c.X, c.Y, 1024, 768, c.MoveLeft, &x, &y), c.Shown);
    // The position counts only for a box that is shown; for the others the table's zeros are
    // fillers.
    if (c.Shown) {
      EXPECT_EQ(x, c.BoxX);
      EXPECT_EQ(y, c.BoxY);
    }
  }
}

}  // namespace
