// The drop-down: where its list opens (below, or above on the bottom row of its container),
// what closes it, picks reported after the list is hidden, plus and minus without the list,
// the tag display, a list that shrinks, and the list staying hidden on state changes.
#include "gui/widgets/drop_down.h"

#include <gtest/gtest.h>

#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/option_row.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

constexpr INT32 kRowHeight = 30;

struct DropDownPage {
  ControlScreen s;
  CVerticalListContainer* rows = MakeWidget<CVerticalListContainer>(s.page, 0, 300, 1024, 10 * kRowHeight);
  std::vector<ATTRIBUTE_RECORD*> lists;

  ~DropDownPage() {
    FreeRootViewHolder();
    for (ATTRIBUTE_RECORD*& list : lists) FreePropertyList(&list);
  }

  // Ten rows: a drop-down of the options on the chosen row, plain rows on the others.
  CDropDown* Add(INT32 row, VALUE_DESC_OPTIONS_RECORD* options, UINT16 selected, bool flipUp = true) {
    CDropDown* made = nullptr;
    for (INT32 i = 0; i < 10; ++i) {
      if (i != row) {
        TestRow::Make(rows->GetClientContainer(), 1024, kRowHeight);
        continue;
      }
      made = MakeWidget<CDropDown>(rows->GetClientContainer(), 0, 0, 600, kRowHeight);
      ATTRIBUTE_RECORD* list = nullptr;
      AddInt(&list, ATTR_DROP_DOWN_BUTTON_WIDTH, 30);
      AddInt(&list, ATTR_DROP_DOWN_BUTTON_HEIGHT, 24);
      AddByte(&list, ATTR_DROP_DOWN_FLIP_UP, flipUp ? 1 : 0);
      AddInt(&list, 1012, 0xFF1CECFE);  // the list's focused text colour
      lists.push_back(list);
      made->ApplyAttributes(list);
      made->SetBindingData(BoundData());
      made->SetCallback(Recorder::Callback);
      made->SetFocusable(true);
      made->SetValueType(VALUE_OPTION_TEXT);
      made->SetValueKind(VALUE_DESC_OPTIONS);
      made->SetValueDescriptor(options);
      made->Bind(PoolValue<UINT16>(selected), sizeof(UINT16));
    }
    rows->GetClientContainer()->RequestLayout();
    return made;
  }
};

std::u16string LabelText(CDropDown* dropDown) {
  CTextElement* label = dropDown->GetLabel();
  return Shown(label->Text, label->TextLength);
}

TEST(DropDown, OnTheBottomRowTheListOpensUpwardAndScrolls) {
  DropDownPage p;
  CDropDown* dropDown = p.Add(9, NumberedOptions(20), 0);
  CViewElement* listView = dropDown->GetList()->GetView();
  Press(dropDown, ACTION_SELECT, 0);
  ASSERT_TRUE(dropDown->IsOpen());
  EXPECT_TRUE(listView->GetVisible());
  EXPECT_EQ(gPageRefreshEnabled, 0);
  // Above the control, clear of it, and inside the container.
  EXPECT_LT(listView->GetAbsoluteY() + listView->GetHeight(), dropDown->GetView()->GetAbsoluteY());
  EXPECT_EQ(listView->GetAbsoluteY() + listView->GetHeight(), dropDown->GetView()->GetAbsoluteY() - 6);

  Press(dropDown, ACTION_END);
  p.s.FinishReveal(dropDown->GetList());
  EXPECT_EQ(dropDown->GetList()->FocusRow(), 19);
  EXPECT_LT(dropDown->GetList()->GetContent()->GetY(), 0);
  EXPECT_TRUE(Recorder::Reports.empty());
}

TEST(DropDown, ListsOpenBelowWhenThereIsRoomOrFlippingIsOff) {
  struct Case {
    INT32 row;
    bool flipUp;
    bool above;
  };
  for (const Case c : {Case{0, true, false}, Case{9, false, false}, Case{9, true, true}}) {
    DropDownPage p;
    CDropDown* dropDown = p.Add(c.row, PoolOptions({u"A", u"B", u"C", u"D"}), 0, c.flipUp);
    dropDown->OpenPopup();
    const INT32 listY = dropDown->GetList()->GetView()->GetAbsoluteY();
    EXPECT_EQ(listY < dropDown->GetView()->GetAbsoluteY(), c.above) << c.row << c.flipUp;
  }
}

TEST(DropDown, EscapeKeepsTheValueAndEnterPicksAfterTheListHasClosed) {
  DropDownPage p;
  static CDropDown* dropDown;
  dropDown = p.Add(2, PoolOptions({u"Auto", u"Manual", u"Off"}), 0);
  static bool hiddenAtPick = false;
  Recorder::During = [](void*, UINT32 code) {
    if (code == kEventOptionChosen) hiddenAtPick = !dropDown->GetList()->GetView()->GetVisible();
  };

  Press(dropDown, ACTION_SELECT, 0);
  Press(dropDown, ACTION_DOWN);
  Press(dropDown, ACTION_ESCAPE, 0x17);
  EXPECT_FALSE(dropDown->IsOpen());
  EXPECT_FALSE(dropDown->GetList()->GetView()->GetVisible());
  EXPECT_EQ(gPageRefreshEnabled, 1);
  EXPECT_TRUE(Recorder::Reports.empty());
  EXPECT_EQ(LabelText(dropDown), u"Auto");

  Press(dropDown, ACTION_SELECT, 0);
  EXPECT_EQ(dropDown->GetList()->FocusRow(), 0);  // the focus row starts on the selection again
  Press(dropDown, ACTION_DOWN);
  Press(dropDown, ACTION_DOWN);
  Press(dropDown, ACTION_SELECT, 0);
  ASSERT_EQ(Recorder::Codes(), std::vector<UINT32>{kEventOptionChosen});
  EXPECT_EQ(Recorder::Reports[0].Value, 2u);
  EXPECT_TRUE(hiddenAtPick);
  EXPECT_FALSE(dropDown->IsOpen());
}

TEST(DropDown, PlusAndMinusChangeTheValueWithoutOpeningTheList) {
  DropDownPage p;
  CDropDown* dropDown = p.Add(0, PoolOptions({u"A", u"B", u"C"}), 1);
  Type(dropDown, u'+');
  Type(dropDown, u'+');
  Type(dropDown, u'-');
  EXPECT_FALSE(dropDown->IsOpen());
  EXPECT_FALSE(dropDown->GetList()->GetView()->GetVisible());
  ASSERT_EQ(Recorder::Reports.size(), 3u);
  EXPECT_EQ(Recorder::Reports[0].Value, 2u);
  EXPECT_EQ(Recorder::Reports[1].Value, 0u);
  EXPECT_EQ(Recorder::Reports[2].Value, 2u);
}

TEST(DropDown, ClicksTheButtonAndReleasesElsewhereOpenAndClose) {
  DropDownPage p;
  CDropDown* dropDown = p.Add(0, PoolOptions({u"A", u"B"}), 0);
  CTextButton* button = dropDown->GetButton();
  button->OnClick(5, 5, 1, button->GetView());
  EXPECT_TRUE(dropDown->IsOpen());
  // A release on a row of the list keeps it open; one anywhere else closes it.
  dropDown->OnPointerUpElsewhere(0, 0, 0, dropDown->GetList()->Row(1)->GetLabel()->GetView());
  EXPECT_TRUE(dropDown->IsOpen());
  dropDown->OnPointerUpElsewhere(0, 0, 0, p.s.page);
  EXPECT_FALSE(dropDown->IsOpen());
  button->OnClick(5, 5, 1, button->GetView());
  button->OnClick(5, 5, 1, button->GetView());
  EXPECT_FALSE(dropDown->IsOpen());
  dropDown->OnClick(5, 5, 1, dropDown->GetView());
  ASSERT_TRUE(dropDown->IsOpen());
  Press(dropDown, ACTION_LEFT);
  EXPECT_FALSE(dropDown->IsOpen());
  // A click on a row picks it.
  dropDown->OpenPopup();
  dropDown->GetList()->Row(1)->OnClick(2, 2, 1, nullptr);
  EXPECT_FALSE(dropDown->IsOpen());
  EXPECT_EQ(Recorder::Reports.back().Value, 1u);
}

TEST(DropDown, ATagInADisplayModeShowsItselfInItsColourWithoutTheButton) {
  {
    DropDownPage p;
    CDropDown* tagged = p.Add(0, PoolOptions({u"Off", u"On", u"[:X 03 R    ]Lockedout"}), 1);
    EXPECT_TRUE(tagged->InTagDisplay());
    EXPECT_EQ(LabelText(tagged), u"Loc");
    EXPECT_EQ(tagged->TextColor, 0xFFFF0037u);
    EXPECT_FALSE(tagged->GetButton()->GetView()->GetVisible());
    tagged->SetState(CONTROL_NORMAL);
    EXPECT_FALSE(tagged->GetButton()->GetView()->GetVisible());
  }

  DropDownPage q;
  CDropDown* normal = q.Add(0, PoolOptions({u"Off", u"On", u"[:N 03 R    ]Lockedout"}), 1);
  EXPECT_FALSE(normal->InTagDisplay());
  EXPECT_EQ(LabelText(normal), u"On");
  EXPECT_TRUE(normal->GetButton()->GetView()->GetVisible());
  EXPECT_EQ(normal->GetList()->RowCount(), 2);
}

TEST(DropDown, AnIndexPastTheOptionsLeavesTheLabelAndAShrunkenListHasNoOldRows) {
  DropDownPage p;
  CDropDown* dropDown = p.Add(0, NumberedOptions(12), 11);
  EXPECT_EQ(LabelText(dropDown), u"Option L");
  dropDown->Bind(PoolValue<UINT16>(40), sizeof(UINT16));
  EXPECT_EQ(LabelText(dropDown), u"Option L");

  dropDown->SetValueDescriptor(PoolOptions({u"One", u"Two"}));
  dropDown->Bind(PoolValue<UINT16>(1), sizeof(UINT16));
  EXPECT_EQ(LabelText(dropDown), u"Two");
  dropDown->OpenPopup();
  EXPECT_EQ(dropDown->GetList()->RowCount(), 2);
  Press(dropDown, ACTION_END);
  Press(dropDown, ACTION_SELECT, 0);
  EXPECT_EQ(Recorder::Reports.back().Value, 1u);
}

TEST(DropDown, AStateChangeLeavesAClosedListHidden) {
  DropDownPage p;
  CDropDown* dropDown = p.Add(0, PoolOptions({u"A", u"B"}), 0);
  dropDown->SetState(CONTROL_DISABLED);
  dropDown->SetState(CONTROL_NORMAL);
  EXPECT_FALSE(dropDown->GetList()->GetView()->GetVisible());
  EXPECT_FALSE(dropDown->GetList()->GetView()->GetFocusable());
  dropDown->SetState(CONTROL_HIDDEN);
  EXPECT_FALSE(dropDown->GetView()->GetVisible());
}

TEST(DropDown, APickDuringAModalDialogEndsTheDialogInsteadOfReachingThePage) {
  DropDownPage p;
  CDropDown* dropDown = p.Add(0, PoolOptions({u"A", u"B"}), 0);
  PageRequests::ModalDialog = true;
  dropDown->OpenPopup();
  Press(dropDown, ACTION_DOWN);
  Press(dropDown, ACTION_SELECT, 0);
  EXPECT_EQ(PageRequests::ModalChoices, std::vector<INT32>{1});
  EXPECT_TRUE(Recorder::Reports.empty());
}

TEST(DropDown, APageThatRebuildsItselfOnThePickIsSafe) {
  DropDownPage p;
  static CDropDown* dropDown;
  dropDown = p.Add(0, PoolOptions({u"A", u"B"}), 0);
  Recorder::During = [](void*, UINT32 code) {
    if (code != kEventOptionChosen) return;
    CViewElement* view = dropDown->GetView();
    view->GetParent()->RemoveChild(view);
  };
  dropDown->OpenPopup();
  Press(dropDown, ACTION_DOWN);
  Press(dropDown, ACTION_SELECT, 0);
  EXPECT_EQ(Recorder::Codes(), std::vector<UINT32>{kEventOptionChosen});
  EXPECT_EQ(gPageRefreshEnabled, 1);
}

}  // namespace

namespace {

TEST(DropDown, AnOverrideTextStandsInForTheOptionOnlyWhenGiven) {
  DropDownPage p;
  CDropDown* dropDown = p.Add(0, PoolOptions({u"Auto", u"Manual"}), 1);
  EXPECT_EQ(dropDown->OverrideText, nullptr);
  EXPECT_EQ(LabelText(dropDown), u"Manual");
  dropDown->OverrideText = u"Custom";
  dropDown->Bind(PoolValue<UINT16>(0), sizeof(UINT16));
  EXPECT_EQ(LabelText(dropDown), u"Custom");
}

}  // namespace
