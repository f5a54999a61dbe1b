// The horizontal list (tab strips): walking with and without wrap, select on focus, and the
// reveal of an item beyond the edges.
#include "gui/widgets/horizontal_list_container.h"

#include <gtest/gtest.h>

#include "gui/widgets/scroll_view.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

// A tab that counts the selections it receives.
class TestTab : public TestRow {
 public:
  using TestRow::TestRow;
};

struct StripScreen : WidgetScreen {
  struct Recorder : CUiObject {
    explicit Recorder(CViewElement* parent) {
      auto* view = new CViewElement(parent);
      view->SetOwner(this);
    }
    void OnNotify(UINT32 code) override { Codes.push_back(code); }
    std::vector<UINT32> Codes;
  };
  Recorder* above = new Recorder(page);
  CHorizontalListContainer* strip = MakeWidget<CHorizontalListContainer>(above->GetView(), 0, 0, 250, 40);
  std::vector<TestRow*> tabs;

  StripScreen(bool noWrap, bool selectOnFocus, int count = 4) {
    above->Release();
    ATTRIBUTE_RECORD* attributes = nullptr;
    AddByte(&attributes, ATTR_NO_WRAP, noWrap);
    AddByte(&attributes, ATTR_SELECT_ON_FOCUS, selectOnFocus);
    strip->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    for (int i = 0; i < count; ++i)
      tabs.push_back(TestRow::Make(strip->GetClientContainer(), 100, 40, "t" + std::to_string(i)));
  }
  CViewElement* Tab(int i) const { return tabs[i]->GetView(); }
  CViewElement* Content() const { return strip->GetContentView(); }
};

TEST(HorizontalList, WrapsAroundAndRevealsTheOtherEnd) {
  StripScreen s(false, false);
  EXPECT_EQ(s.Tab(3)->GetX(), 300);
  EXPECT_EQ(s.Content()->GetWidth(), 400);  // the content grows with its items
  s.focus.SetFocus(s.Tab(2));
  s.tabs[2]->OnAction(ACTION_RIGHT);
  s.FinishReveal(s.strip);
  EXPECT_EQ(s.Focused(), s.Tab(3));
  EXPECT_EQ(s.Tab(3)->GetAbsoluteX() + 100, 250);  // revealed at the right edge

  s.tabs[3]->OnAction(ACTION_RIGHT);  // past the last: the first, revealed at the left
  s.FinishReveal(s.strip);
  EXPECT_EQ(s.Focused(), s.Tab(0));
  EXPECT_EQ(s.Tab(0)->GetAbsoluteX(), 0);

  s.tabs[0]->OnAction(ACTION_LEFT);  // and back round to the last
  s.FinishReveal(s.strip);
  EXPECT_EQ(s.Focused(), s.Tab(3));
  EXPECT_EQ(s.Tab(3)->GetAbsoluteX() + 100, 250);
  EXPECT_TRUE(s.above->Codes.empty() || s.above->Codes.back() == NOTIFY_FOCUS_GAINED);
}

TEST(HorizontalList, WithoutWrapTheEndsHandTheMoveOn) {
  StripScreen s(true, false);
  s.focus.SetFocus(s.Tab(0));
  s.above->Codes.clear();
  EXPECT_FALSE(s.strip->OnAction(ACTION_LEFT));
  EXPECT_EQ(s.above->Codes, (std::vector<UINT32>{NOTIFY_MOVE_LEFT}));
  s.focus.SetFocus(s.Tab(3));
  s.above->Codes.clear();
  EXPECT_FALSE(s.strip->OnAction(ACTION_RIGHT));
  EXPECT_TRUE(s.above->Codes.empty() || s.above->Codes == (std::vector<UINT32>{NOTIFY_FOCUS_GAINED}));
  EXPECT_EQ(s.Focused(), s.Tab(3));
}

TEST(HorizontalList, SelectOnFocusActivatesEveryTabReached) {
  StripScreen s(false, true);
  s.focus.SetFocus(s.Tab(0));
  for (int step = 0; step < 4; ++step) s.Key(ACTION_RIGHT);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::count(s.tabs[i]->Actions.begin(), s.tabs[i]->Actions.end(), UINT32{ACTION_SELECT}), 1) << i;
  EXPECT_EQ(s.Focused(), s.Tab(0));
}

TEST(HorizontalList, HomeAndEndAndKeysBeforeAnyFocus) {
  StripScreen s(false, false);
  EXPECT_TRUE(s.strip->OnAction(ACTION_RIGHT));  // nothing held the focus yet: taken, no change
  EXPECT_EQ(s.Focused(), nullptr);
  EXPECT_TRUE(s.strip->OnAction(ACTION_END));
  s.FinishReveal(s.strip);
  EXPECT_EQ(s.Focused(), s.Tab(3));
  EXPECT_EQ(s.Tab(3)->GetAbsoluteX() + 100, 250);
  EXPECT_TRUE(s.strip->OnAction(ACTION_HOME));
  s.FinishReveal(s.strip);
  EXPECT_EQ(s.Focused(), s.Tab(0));
  EXPECT_EQ(s.Tab(0)->GetAbsoluteX(), 0);
  EXPECT_FALSE(s.strip->OnAction(ACTION_SELECT));
}

}  // namespace
