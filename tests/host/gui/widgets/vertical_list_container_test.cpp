// The vertical list: keys walk the focus and keep it in sight, page moves step by whole rows,
// the ends never wrap, margins follow the screen scales, and which notifications stop here.
#include "gui/widgets/vertical_list_container.h"

#include <gtest/gtest.h>

#include "gui/toolkit/ui_scale.h"
#include "gui/widgets/scroll_view.h"
#include "gui/widgets/stack_layout.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

struct ListScreen : WidgetScreen {
  CVerticalListContainer* list;
  std::vector<TestRow*> rows;

  ListScreen(int count, INT32 rowHeight, INT32 listHeight) {
    list = MakeWidget<CVerticalListContainer>(page, 0, 0, 400, listHeight);
    for (int i = 0; i < count; ++i)
      rows.push_back(TestRow::Make(list->GetClientContainer(), 400, rowHeight, "r" + std::to_string(i)));
  }
  CViewElement* Row(int i) const { return rows[i]->GetView(); }
  CViewElement* Content() const { return list->GetContentView(); }
  CViewElement* Client() const { return list->GetClientView(); }
  int FocusedRow() {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (Focused() == Row(static_cast<int>(i))) return static_cast<int>(i);
    }
    return -1;
  }
  // The key, with the reveal that the walking keys start run to its end (page moves are
  // immediate and start none).
  void Press(UINT32 action) {
    Key(action);
    if (action != ACTION_PAGE_DOWN && action != ACTION_PAGE_UP) FinishReveal(list);
  }
  bool FocusInSight() {
    const CViewElement* row = Focused();
    return row != nullptr && row->GetAbsoluteY() >= Client()->GetAbsoluteY() &&
           row->GetAbsoluteY() + row->GetHeight() <= Client()->GetAbsoluteY() + Client()->GetHeight();
  }
};

TEST(VerticalList, RowsStackInTheContentThatGrowsWithThem) {
  ListScreen s(3, 40, 300);
  EXPECT_EQ(s.Row(2)->GetY(), 80);
  EXPECT_EQ(s.Content()->GetHeight(), 120);
  EXPECT_EQ(s.list->GetScrollView()->GetView()->GetHeight(), 300);
  EXPECT_EQ(s.Content()->GetWidth(), 400);
  EXPECT_TRUE(s.list->GetView()->GetOwner()->IsClass(&kVerticalListContainerClass));
}

// Forty rows with greyed ones among them: every way of scrolling keeps the focus on an enabled
// row in sight.
TEST(VerticalList, FortyRowsScrollAndTheFocusStaysInSightOnEnabledRows) {
  ListScreen s(40, 40, 300);
  for (int greyed : {5, 6, 39}) s.rows[greyed]->Grey();
  s.focus.SetFocus(s.Row(0));

  for (int step = 0; step < 12; ++step) {
    s.Press(ACTION_DOWN);
    EXPECT_TRUE(s.FocusInSight()) << "after down " << step;
    EXPECT_NE(s.FocusedRow(), 5);
    EXPECT_NE(s.FocusedRow(), 6);
  }
  EXPECT_EQ(s.FocusedRow(), 14);  // 12 steps over 1..14 without 5 and 6
  // The row revealed at the bottom ends exactly on the list's bottom (no spacing, no margin).
  EXPECT_EQ(s.Row(14)->GetAbsoluteY() + 40, 300);

  s.Press(ACTION_PAGE_DOWN);
  EXPECT_TRUE(s.FocusInSight());
  EXPECT_GT(s.FocusedRow(), 14);

  s.Press(ACTION_END);
  EXPECT_EQ(s.FocusedRow(), 38);  // the last row is greyed
  EXPECT_EQ(s.Content()->GetY(), 300 - 1600);
  EXPECT_TRUE(s.FocusInSight());
  s.Press(ACTION_DOWN);  // down from the last enabled row stays there
  EXPECT_EQ(s.FocusedRow(), 38);

  // The wheel arrives as up steps.
  for (int step = 0; step < 40; ++step) s.Press(ACTION_UP);
  EXPECT_EQ(s.FocusedRow(), 0);
  EXPECT_EQ(s.Content()->GetY(), 0);

  s.Press(ACTION_END);
  s.Press(ACTION_HOME);
  EXPECT_EQ(s.FocusedRow(), 0);
  EXPECT_EQ(s.Content()->GetY(), 0);
}

TEST(VerticalList, PageMovesStepByWholeRows) {
  ListScreen s(20, 40, 300);
  s.focus.SetFocus(s.Row(0));

  // Row 7 (280 to 320) crosses the bottom: the page is 280 pixels, and row 7 then starts on the
  // top edge, which is not strictly inside, so row 8 takes the focus.
  s.Key(ACTION_PAGE_DOWN);
  EXPECT_EQ(s.Content()->GetY(), -280);
  EXPECT_EQ(s.FocusedRow(), 8);

  // Near the end the last page puts the content's bottom on the list's bottom.
  s.Content()->SetY(-400);
  s.Key(ACTION_PAGE_DOWN);
  EXPECT_EQ(s.Content()->GetY(), -500);
  s.Key(ACTION_PAGE_DOWN);  // nothing is left below
  EXPECT_EQ(s.Content()->GetY(), -500);

  s.Content()->SetY(-100);
  s.Key(ACTION_PAGE_UP);
  EXPECT_EQ(s.Content()->GetY(), 0);
  s.Key(ACTION_PAGE_UP);
  EXPECT_EQ(s.Content()->GetY(), 0);
}

TEST(VerticalList, KeysChangeNothingWithoutAFocusOrOnShortContent) {
  ListScreen s(3, 40, 300);
  // No row ever held the focus: the list takes the key and leaves everything.
  EXPECT_TRUE(s.list->OnAction(ACTION_DOWN));
  EXPECT_TRUE(s.list->OnAction(ACTION_UP));
  EXPECT_EQ(s.Focused(), nullptr);

  s.focus.SetFocus(s.Row(1));
  EXPECT_TRUE(s.list->OnAction(ACTION_PAGE_DOWN));
  EXPECT_TRUE(s.list->OnAction(ACTION_PAGE_UP));
  EXPECT_EQ(s.Content()->GetY(), 0);
  EXPECT_EQ(s.FocusedRow(), 1);
  EXPECT_FALSE(s.list->OnAction(ACTION_SELECT));

  auto* empty = MakeWidget<CVerticalListContainer>(s.page, 500, 0, 400, 300);
  EXPECT_TRUE(empty->OnAction(ACTION_HOME));
  EXPECT_TRUE(empty->OnAction(ACTION_END));
  EXPECT_TRUE(empty->OnAction(ACTION_PAGE_DOWN));
}

TEST(VerticalList, MarginsFollowTheScales) {
  gUiScaleX = 1.25f;
  gUiScaleY = 1.5f;
  ListScreen s(20, 40, 300);
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddInt(&attributes, 347, 10);
  s.list->ApplyAttributes(attributes);
  EXPECT_EQ(s.Row(1)->GetY(), 52);  // spacing trunc(10 x 1.25)

  // Up and down reveal 15 pixels inside (the vertical scale), home and end 12 (the horizontal).
  s.focus.SetFocus(s.Row(5));  // 260 to 300: on the bottom edge, row 6 lies below it
  s.Press(ACTION_DOWN);
  EXPECT_EQ(s.Row(6)->GetAbsoluteY() + 40, 300 - 15);
  s.Press(ACTION_END);
  EXPECT_EQ(s.Row(19)->GetAbsoluteY() + 40, 300 - 12);
  s.Press(ACTION_HOME);
  EXPECT_EQ(s.Row(0)->GetAbsoluteY(), 12);
  FreePropertyList(&attributes);
  gUiScaleX = gUiScaleY = 1.0f;
}

TEST(VerticalList, ShowEndLetsTheLastRowShowTheFocusOnce) {
  ListScreen s(10, 40, 300);
  s.focus.SetFocus(s.Row(2));
  TestRow::Log.clear();
  EXPECT_TRUE(s.list->OnAction(ACTION_SHOW_END));
  s.FinishReveal(s.list);
  EXPECT_EQ(TestRow::Log, (std::vector<std::string>{"r9 gained", "r9 lost"}));
  EXPECT_EQ(s.FocusedRow(), 2);
  EXPECT_EQ(s.Content()->GetY(), 300 - 400);
}

TEST(VerticalList, RevealsTheFocusedRowAtOnce) {
  ListScreen s(20, 40, 300);
  gFocusedView = s.Row(12);
  s.list->OnNotify(NOTIFY_REVEAL_FOCUSED);
  EXPECT_EQ(s.Row(12)->GetAbsoluteY() + 40, 300);
  gFocusedView = s.Row(1);
  s.list->OnNotify(NOTIFY_REVEAL_FOCUSED);
  EXPECT_EQ(s.Row(1)->GetAbsoluteY(), 0);
  gFocusedView = s.page;  // outside the list: nothing moves
  s.list->OnNotify(NOTIFY_REVEAL_FOCUSED);
  EXPECT_EQ(s.Row(1)->GetAbsoluteY(), 0);
}

// An owner above the list that records what passes the list.
struct OwnedList : WidgetScreen {
  struct Recorder : CUiObject {
    explicit Recorder(CViewElement* parent) {
      auto* view = new CViewElement(parent);
      view->SetOwner(this);
    }
    void OnNotify(UINT32 code) override { Codes.push_back(code); }
    std::vector<UINT32> Codes;
  };
  Recorder* above = new Recorder(page);
  CVerticalListContainer* list = MakeWidget<CVerticalListContainer>(above->GetView(), 0, 0, 400, 300);
  TestRow* row = TestRow::Make(list->GetClientContainer(), 400, 40);
  OwnedList() { above->Release(); }
};

TEST(VerticalList, FocusLostStopsHereAndOtherCodesGoOn) {
  OwnedList s;
  s.focus.SetFocus(s.row->GetView());
  EXPECT_EQ(s.list->GetView()->GetDefaultChild(), s.row->GetView());
  EXPECT_EQ(gFocusedView, s.list->GetView());
  EXPECT_EQ(s.above->Codes, (std::vector<UINT32>{NOTIFY_FOCUS_GAINED}));
  s.above->Codes.clear();
  s.focus.DropFocus(s.row->GetView());
  s.row->OnAction(ACTION_NEXT);
  EXPECT_EQ(s.above->Codes, (std::vector<UINT32>{NOTIFY_MOVE_NEXT}));
}

TEST(VerticalList, AReorderPutsTheParentsChildrenBackInTheirTrackedOrder) {
  OwnedList s;
  // Two more lists beside the first in a stacked column; a drag relinked them out of order.
  CViewElement* column = s.list->GetView()->GetParent();
  AttachStackLayout(column, STACK_VERTICAL, 0, 0);
  auto* second = MakeWidget<CVerticalListContainer>(column, 0, 0, 400, 50);
  auto* third = MakeWidget<CVerticalListContainer>(column, 0, 0, 400, 50);
  column->MoveChildToStart(third->GetView());
  s.above->Codes.clear();
  s.list->OnNotify(NOTIFY_REORDER);
  // The tracked order first; the first list came before the layout and follows, kept.
  EXPECT_EQ(column->GetFirstChild(), second->GetView());
  EXPECT_EQ(second->GetView()->GetNextSibling(), third->GetView());
  EXPECT_EQ(column->GetLastChild(), s.list->GetView());
  EXPECT_EQ(third->GetView()->GetY(), 50);
  EXPECT_EQ(s.list->GetView()->GetY(), 100);
  EXPECT_EQ(s.above->Codes, (std::vector<UINT32>{NOTIFY_REORDER}));
}

}  // namespace
