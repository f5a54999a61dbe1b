// The option list: rows built from the options (a third option that is a tag has none, marked
// texts give coloured rows), the focus row under the keys, picks reported or taken by a modal
// dialog, a list that shrinks, and the height of ten rows.
#include "gui/widgets/option_list.h"

#include <gtest/gtest.h>

#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/option_row.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

constexpr const char16_t* kTag = u"[:T 03 R    ]New!";  // a tag in a display mode: 3 characters, red

COptionList* MakeList(ControlScreen& s, VALUE_DESC_OPTIONS_RECORD* options, UINT16 selected = 0) {
  auto* list = MakeWidget<COptionList>(s.page, 100, 100, 300, 200);
  list->ApplyAttributes(nullptr);
  list->SetBindingData(BoundData());
  list->SetCallback(Recorder::Callback);
  list->SetFocusable(true);
  list->SetValueType(VALUE_OPTION_TEXT);
  list->SetValueKind(VALUE_DESC_OPTIONS);
  list->SetValueDescriptor(options);
  list->Bind(PoolValue<UINT16>(selected), sizeof(UINT16));
  return list;
}

std::u16string RowText(COptionList* list, INT32 row) {
  CTextElement* label = list->Row(row)->GetLabel();
  return Shown(label->Text, label->TextLength);
}

TEST(OptionList, ATagOptionHasNoRowAndTheKeysStopBeforeIt) {
  ControlScreen s;
  auto* list = MakeList(s, PoolOptions({u"Off", u"On", kTag}));
  ASSERT_EQ(list->RowCount(), 2);
  Press(list, ACTION_DOWN);
  Press(list, ACTION_DOWN);
  EXPECT_EQ(list->FocusRow(), 1);
  Press(list, ACTION_HOME);
  EXPECT_EQ(list->FocusRow(), 0);
  Press(list, ACTION_END);
  EXPECT_EQ(list->FocusRow(), 1);
  EXPECT_TRUE(Press(list, ACTION_PAGE_UP));  // page keys are taken and change nothing
  EXPECT_TRUE(Press(list, ACTION_PAGE_DOWN));
  EXPECT_EQ(list->FocusRow(), 1);
  EXPECT_TRUE(Recorder::Reports.empty());

  // Plus wraps past the last shown row to row 0 and picks it at once.
  Type(list, u'+');
  EXPECT_EQ(list->FocusRow(), 0);
  EXPECT_EQ(list->SelectedIndex(), 0);
  ASSERT_EQ(Recorder::Reports.size(), 1u);
  EXPECT_EQ(Recorder::Reports[0].Code, kEventOptionChosen);
  EXPECT_EQ(Recorder::Reports[0].Value, 0u);
}

TEST(OptionList, MovesTheFocusRowWithoutWrappingAndPicksWithPlusAndMinusWrapping) {
  struct Case {
    UINT16 selected;
    UINT32 action;
    INT32 focusAfter;
    bool picks;
  };
  const Case cases[] = {
      {0, ACTION_UP, 0, false},   {3, ACTION_DOWN, 3, false}, {1, ACTION_DOWN, 2, false},
      {0, ACTION_MINUS, 3, true}, {3, ACTION_PLUS, 0, true},  {2, ACTION_SELECT, 2, true},
  };
  for (const Case& c : cases) {
    ControlScreen s;
    auto* list = MakeList(s, PoolOptions({u"A", u"B", u"C", u"D"}), c.selected);
    EXPECT_EQ(list->FocusRow(), c.selected);
    Press(list, c.action);
    EXPECT_EQ(list->FocusRow(), c.focusAfter) << c.action;
    EXPECT_EQ(!Recorder::Reports.empty(), c.picks) << c.action;
    if (c.picks) {
      EXPECT_EQ(Recorder::Reports.back().Value, static_cast<UINT64>(c.focusAfter));
    }
    // Only the focus row shows the focus.
    for (INT32 row = 0; row < list->RowCount(); ++row) EXPECT_EQ(list->Row(row)->GetFocused(), row == c.focusAfter);
  }
}

TEST(OptionList, EscapeAsksToCloseAndKeepsTheSelection) {
  ControlScreen s;
  auto* list = MakeList(s, PoolOptions({u"A", u"B", u"C"}), 1);
  Press(list, ACTION_DOWN);
  Press(list, ACTION_ESCAPE, 0x17);
  EXPECT_EQ(Recorder::Codes(), std::vector<UINT32>{kEventListCloseRequest});
  EXPECT_EQ(list->SelectedIndex(), 1);
  EXPECT_TRUE(list->Row(1)->GetFocused());
  EXPECT_FALSE(list->Row(2)->GetFocused());
  // The keys go on from the selected option, so that only one row ever looks focused.
  Press(list, ACTION_UP);
  EXPECT_EQ(list->FocusRow(), 0);
  EXPECT_FALSE(list->Row(1)->GetFocused());
}

TEST(OptionList, TwelveOptionsShowTenRowsAndScrollToTheFocusRow) {
  ControlScreen s;
  auto* list = MakeList(s, NumberedOptions(12));
  INT32 tenRows = 0;
  for (INT32 row = 0; row < 10; ++row) tenRows += list->Row(row)->GetLabel()->GetView()->GetHeight();
  ASSERT_GT(tenRows, 0);
  EXPECT_EQ(list->GetView()->GetHeight(), tenRows + COptionList::kFrame);
  EXPECT_EQ(list->VisibleRows(), 10);

  for (int i = 0; i < 10; ++i) {
    Press(list, ACTION_DOWN);
    s.FinishReveal(list);
  }
  EXPECT_EQ(list->FocusRow(), 10);
  EXPECT_LT(list->GetContent()->GetY(), 0);
  const CViewElement* label = list->Row(10)->GetLabel()->GetView();
  const CViewElement* client = list->GetClientView();
  EXPECT_LE(label->GetAbsoluteY() + label->GetHeight(), client->GetAbsoluteY() + client->GetHeight());

  Press(list, ACTION_HOME);
  s.FinishReveal(list);
  EXPECT_EQ(list->GetContent()->GetY(), 0);  // row 0 back at the top, the margin inside
}

TEST(OptionList, ARowOfARebuiltShorterListIsGone) {
  ControlScreen s;
  auto* list = MakeList(s, NumberedOptions(12), 11);
  Ref<COptionRow> old(list->Row(11));
  list->SetValueDescriptor(PoolOptions({u"X", u"Y", u"Z"}));
  EXPECT_EQ(list->RowCount(), 3);
  UINT32 children = 0;
  for (CViewElement* child = list->GetContent()->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    ++children;
  EXPECT_EQ(children, 3u);
  EXPECT_EQ(old->GetView(), nullptr);  // off the screen
  old->OnClick(0, 0, 1, nullptr);      // and a click that still reaches it picks nothing
  EXPECT_TRUE(Recorder::Reports.empty());
  EXPECT_LT(list->SelectedIndex(), 3);
  EXPECT_EQ(RowText(list, 2), u"Z");

  // A value that names no row changes nothing.
  list->Bind(PoolValue<UINT16>(7), sizeof(UINT16));
  EXPECT_LT(list->SelectedIndex(), 3);
  Press(list, ACTION_SELECT);
  EXPECT_LT(Recorder::Reports.back().Value, 3u);
}

TEST(OptionList, MarkedTextsGiveColouredRowsAndShortOnesArePlain) {
  ControlScreen s;
  auto* list = MakeList(s, PoolOptions({u"[:C 04 FF00FF00 FF000080 Greenish", u"[:C 00 FFFF0000 FF000000 Hidden",
                                        u"[:C", u"[:C 20 FFFF0000 FF000000 Cut"}));
  EXPECT_EQ(RowText(list, 0), u"Gree");
  EXPECT_EQ(list->Row(0)->TextColor, 0xFF00FF00u);
  EXPECT_EQ(list->Row(0)->BackgroundColor, 0xFF000080u);
  EXPECT_EQ(RowText(list, 1), u"");
  EXPECT_EQ(list->Row(1)->GetView()->GetHeight(), 0);
  EXPECT_EQ(RowText(list, 2), u"[:C");  // too short to be marked
  EXPECT_EQ(RowText(list, 3), u"Cut");  // the length never reaches past the text
}

TEST(OptionList, AModalDialogTakesThePickInsteadOfTheCallback) {
  ControlScreen s;
  auto* list = MakeList(s, PoolOptions({u"A", u"B"}));
  PageRequests::ModalDialog = true;
  Press(list, ACTION_DOWN);
  Press(list, ACTION_SELECT);
  EXPECT_EQ(PageRequests::ModalChoices, std::vector<INT32>{1});
  EXPECT_TRUE(Recorder::Reports.empty());
}

TEST(OptionList, AListThatIsNotFocusableReportsNoPick) {
  ControlScreen s;
  auto* list = MakeList(s, PoolOptions({u"A", u"B"}));
  list->SetFocusable(false);
  Press(list, ACTION_SELECT);
  Press(list, ACTION_ESCAPE, 0x17);
  EXPECT_TRUE(Recorder::Reports.empty());
  // Plus still picks: a closed popup's step must reach the page. The setting comes back.
  Type(list, u'+');
  EXPECT_EQ(Recorder::Codes(), std::vector<UINT32>{kEventOptionChosen});
  EXPECT_FALSE(list->GetView()->GetFocusable());
}

}  // namespace
