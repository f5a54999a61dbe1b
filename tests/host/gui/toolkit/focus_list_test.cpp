// The focus order: moving the focus, the navigation queries, routing a key to the focused
// view, the one after it or the shown page, and the runs that containers insert, remove and
// reorder.
#include "gui/toolkit/focus_list.h"

#include <gtest/gtest.h>

#include "core/hooks/actions.h"
#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

// A page of rows named r0, r1, ... that record into one log.
struct FocusPage {
  std::vector<std::string> log;
  CViewElement* screen = MakeScreen();
  CViewElement* page = MakeView(screen, 0, 0, 500, 500);
  CFocusList focus;
  std::vector<RecordingObject*> rows;

  explicit FocusPage(int count, bool listed = true) {
    for (int i = 0; i < count; ++i) {
      rows.push_back(RecordingObject::Make(page, &log, "r" + std::to_string(i)));
      if (listed) focus.AddView(rows.back()->GetView(), true);
    }
  }
  ~FocusPage() { screen->Release(); }
  CViewElement* Row(int i) const { return rows[i]->GetView(); }
  CViewElement* Query(UINT32 kind) {
    CViewElement* out = nullptr;
    focus.Navigate(kind, &out);
    return out;
  }
  std::vector<CViewElement*> Order() {
    std::vector<CViewElement*> order;
    CViewElement* view = Query(FOCUS_FIRST);
    for (CViewElement* last = Query(FOCUS_LAST); view != nullptr; view = Next(view)) {
      order.push_back(view);
      if (view == last) break;
    }
    return order;
  }

 private:
  // The view after the given one in the order, found through the focus itself.
  CViewElement* Next(CViewElement* view) {
    focus.SetFocus(view);
    CViewElement* next = Query(FOCUS_NEXT_ENABLED);
    return next == view ? nullptr : next;
  }
};

TEST(FocusList, SettingTheFocusTellsTheLoserAndTheGainer) {
  FocusPage p(3);
  EXPECT_EQ(p.focus.ListenerSlot(), 0);
  p.focus.SetFocus(p.Row(1));
  p.focus.SetFocus(p.Row(2));
  p.focus.SetFocus(p.Row(2));  // again: lost, then gained
  EXPECT_EQ(p.log, (std::vector<std::string>{"r1: gained", "r1: lost", "r2: gained", "r2: lost", "r2: gained"}));

  // Unlisted views, null and disabled nodes change nothing.
  p.log.clear();
  p.focus.SetFocus(nullptr);
  p.focus.SetFocus(p.page);
  p.focus.AddView(p.Row(0), false);
  p.focus.SetFocus(p.Row(0));
  EXPECT_TRUE(p.log.empty());

  // A view that is disabled while it holds the focus keeps it.
  p.focus.AddView(p.Row(2), false);
  EXPECT_EQ(p.Query(FOCUS_FOCUSED), p.Row(2));
  EXPECT_EQ(p.focus.ViewCount(), 3u);

  p.focus.DropFocus(p.Row(1));  // not focused: nothing
  p.focus.DropFocus(p.Row(2));
  EXPECT_EQ(p.log, (std::vector<std::string>{"r2: lost"}));
  EXPECT_EQ(p.Query(FOCUS_FOCUSED), nullptr);
}

TEST(FocusList, NavigationQueries) {
  FocusPage p(5);
  p.focus.AddView(p.Row(0), false);
  p.focus.AddView(p.Row(2), false);
  p.focus.AddView(p.Row(4), false);

  // Nothing focused: the relative queries give nothing.
  EXPECT_EQ(p.Query(FOCUS_NEXT_ENABLED), nullptr);
  EXPECT_EQ(p.Query(FOCUS_PREVIOUS_ENABLED), nullptr);

  p.focus.SetFocus(p.Row(1));
  struct Case {
    UINT32 kind;
    int row;  // -1: out stays unchanged
  };
  const Case cases[] = {
      {FOCUS_PREVIOUS_ENABLED, -1}, {FOCUS_NEXT_ENABLED, 3},  {FOCUS_FIRST, 0},   {FOCUS_LAST, 4},
      {FOCUS_LAST_ENABLED, 3},      {FOCUS_FIRST_ENABLED, 1}, {FOCUS_FOCUSED, 1}, {99, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.Query(c.kind), c.row < 0 ? nullptr : p.Row(c.row)) << c.kind;
  }
  // No wrap-around from the last enabled node.
  p.focus.SetFocus(p.Row(3));
  EXPECT_EQ(p.Query(FOCUS_NEXT_ENABLED), nullptr);
}

TEST(FocusList, GetFocusedNodeMakesSureAnEnabledViewHoldsTheFocus) {
  FocusPage p(3);
  p.focus.AddView(p.Row(0), false);
  EXPECT_EQ(p.focus.GetFocusedNode(), nullptr);
  EXPECT_EQ(p.Query(FOCUS_FOCUSED), p.Row(1));
  ASSERT_NE(p.focus.GetFocusedNode(), nullptr);
  EXPECT_EQ(p.focus.GetFocusedNode()->View, p.Row(1));
}

TEST(FocusList, KeysGoToTheFocusedViewThenUpItsAncestors) {
  FocusPage p(0);
  RecordingObject* list = RecordingObject::Make(p.page, &p.log, "list");
  RecordingObject* row = RecordingObject::Make(list->GetView(), &p.log, "row");
  CViewElement* plain = MakeView(row->GetView(), 0, 0, 10, 10);
  RecordingObject* value = RecordingObject::Make(plain, &p.log, "value");
  p.focus.AddView(value->GetView(), true);
  p.focus.SetFocus(value->GetView());
  list->ConsumesActions = true;
  p.log.clear();

  GetInputManager().DispatchAction(ACTION_DOWN);
  // The plain view has no owner and does not answer; the list consumes, the page never hears.
  EXPECT_EQ(p.log, (std::vector<std::string>{"value: action 4", "row: action 4", "list: action 4"}));
}

TEST(FocusList, WithNothingFocusedKeysGoToTheShownPage) {
  FocusPage p(1);
  RecordingObject* shown = RecordingObject::Make(p.screen, &p.log, "page");
  GetRenderManager().SetCurrentPageView(shown->GetView());
  p.focus.OnKey(ACTION_UP);
  EXPECT_EQ(p.log, (std::vector<std::string>{"page: action 3"}));
}

TEST(FocusList, AViewThatPassesItsKeysOnGivesThemToTheNextNode) {
  FocusPage p(2);
  p.Row(0)->SetPassKeysToNext(true);
  p.rows[1]->ConsumesActions = true;
  p.focus.SetFocus(p.Row(0));
  p.log.clear();
  p.focus.OnKey(ACTION_SELECT);
  EXPECT_EQ(p.log, (std::vector<std::string>{"r1: action 9"}));

  // The last node has no next one: it keeps its own keys.
  p.Row(1)->SetPassKeysToNext(true);
  p.focus.SetFocus(p.Row(1));
  p.log.clear();
  p.focus.OnKey(ACTION_SELECT);
  EXPECT_EQ(p.log, (std::vector<std::string>{"r1: action 9"}));
}

TEST(FocusList, AViewRemovedByItsOwnKeyIsKeptUntilTheKeyIsHandled) {
  FocusPage p(1);
  RecordingObject* dialog = RecordingObject::Make(p.page, &p.log, "dialog");
  RecordingObject* ok = RecordingObject::Make(dialog->GetView(), &p.log, "ok");
  p.focus.AddView(ok->GetView(), true);
  p.focus.SetFocus(ok->GetView());
  // The dialog closes itself from its own key handling, as a confirmed dialog does.
  struct Closing final : public RecordingObject {
    using RecordingObject::RecordingObject;
    bool OnAction(UINT32) override {
      GetView()->GetParent()->RemoveChild(GetView());
      return false;
    }
  };
  auto* closing = new Closing(ok->GetView(), &p.log, "closing");
  closing->Release();
  p.focus.AddView(closing->GetView(), true);
  p.focus.SetFocus(closing->GetView());
  p.log.clear();
  p.focus.OnKey(ACTION_SELECT);
  // The ancestors still hear the key, and the dead view has left the order.
  EXPECT_EQ(p.log, (std::vector<std::string>{"ok: action 9", "dialog: action 9"}));
  EXPECT_EQ(p.Query(FOCUS_FOCUSED), nullptr);
  EXPECT_EQ(p.Query(FOCUS_LAST), ok->GetView());
}

TEST(FocusList, InsertRunTakesAnyNumberOfViews) {
  FocusPage p(2);
  FocusPage extra(30, false);
  std::vector<CViewElement*> views;
  for (int i = 0; i < 30; ++i) views.push_back(extra.Row(i));

  p.focus.InsertRun(nullptr, views);
  p.focus.InsertRun(p.Row(0), {});
  p.focus.InsertRun(extra.Row(0), views);  // the anchor is not listed
  EXPECT_EQ(p.Order().size(), 2u);

  p.focus.InsertRun(p.Row(1), views);  // after the last node
  EXPECT_EQ(p.Query(FOCUS_LAST), extra.Row(29));
  p.focus.SetFocus(extra.Row(25));
  EXPECT_EQ(p.Query(FOCUS_FOCUSED), extra.Row(25));

  EXPECT_EQ(p.Order().size(), 32u);
}

TEST(FocusList, RemoveRunUnlinksOnlyAnUnbrokenRunAfterTheAnchor) {
  FocusPage p(5);
  p.focus.SetFocus(p.Row(2));
  p.log.clear();

  CViewElement* gap[] = {p.Row(1), p.Row(3)};
  p.focus.RemoveRun(p.Row(0), gap);  // row 3 does not follow row 1
  EXPECT_EQ(p.Order().size(), 5u);

  p.focus.SetFocus(p.Row(2));
  p.log.clear();
  CViewElement* run[] = {p.Row(1), p.Row(2), p.Row(3)};
  p.focus.RemoveRun(p.Row(0), run);
  EXPECT_EQ(p.Query(FOCUS_FOCUSED), nullptr);  // the focused node went with the run
  EXPECT_EQ(p.log, (std::vector<std::string>{"r2: lost"}));
  EXPECT_EQ(p.Order(), (std::vector<CViewElement*>{p.Row(0), p.Row(4)}));

  CViewElement* tail[] = {p.Row(4)};
  p.focus.RemoveRun(p.Row(0), tail);
  EXPECT_EQ(p.Query(FOCUS_LAST), p.Row(0));
}

TEST(FocusList, ReorderRunRelinksAStretchInPlace) {
  struct Case {
    std::vector<int> run;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{3, 1, 2}, {0, 3, 1, 2, 4}},  // inside the order
      {{1, 0}, {1, 0, 2, 3, 4}},     // at the start
      {{4, 3}, {0, 1, 2, 4, 3}},     // at the end
      {{0, 2}, {0, 1, 2, 3, 4}},     // not one stretch: unchanged
  };
  for (const Case& c : cases) {
    FocusPage p(5);
    std::vector<CViewElement*> run;
    for (int i : c.run) run.push_back(p.Row(i));
    p.focus.ReorderRun(run);
    std::vector<CViewElement*> expected;
    for (int i : c.order) expected.push_back(p.Row(i));
    EXPECT_EQ(p.Order(), expected) << c.run[0];
  }
}

TEST(FocusList, ClearTellsTheFocusedViewUnlessTheLoopIsEnding) {
  FocusPage p(2);
  p.focus.SetFocus(p.Row(0));
  p.log.clear();
  p.focus.Clear();
  EXPECT_EQ(p.log, (std::vector<std::string>{"r0: lost"}));
  EXPECT_EQ(p.Query(FOCUS_FIRST), nullptr);
  EXPECT_EQ(p.focus.ViewCount(), 0u);

  p.focus.AddView(p.Row(1), true);
  p.focus.SetFocus(p.Row(1));
  p.log.clear();
  GetInputManager().SetExiting(true);
  p.focus.Clear();
  EXPECT_TRUE(p.log.empty());
}

}  // namespace
