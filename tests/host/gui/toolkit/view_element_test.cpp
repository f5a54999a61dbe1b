// The view tree: references and destruction, positions through origins, alignment, sizing to
// the children, dirty areas, listeners, hit testing, focus search, selection, and forgetting a
// view that dies.
#include "gui/toolkit/view_element.h"

#include <gtest/gtest.h>

#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/view_timer.h"
#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

// Adds nothing to the base node. The tests read only its dirty flag, which a view sets when it
// reports an event in the mask the node was registered with.
class FlagNode final : public CEventListenerNode {
 public:
  ~FlagNode() override = default;
};

// One dirty rectangle has to contain the whole area by itself; two that cover it only together
// give false. Containment is enough, so a larger merged rectangle also passes.
bool CoversRect(const UI_RECT& area) {
  for (const UI_RECT& dirty : GetRenderManager().DirtyRects()) {
    if (dirty.Left <= area.Left && dirty.Top <= area.Top && dirty.Right >= area.Right && dirty.Bottom >= area.Bottom)
      return true;
  }
  return false;
}

TEST(ViewElement, DestroyingAParentDestroysItsSubtreeAndReleasesTheOwners) {
  CViewElement* screen = MakeScreen();
  CViewElement* panel = MakeView(screen, 0, 0, 200, 200);
  // The flags live in the test, not in the objects, because they are read after the objects are
  // gone.
  bool rowGone = false;
  bool labelGone = false;
  RecordingObject* row = RecordingObject::Make(panel);
  row->Destroyed = &rowGone;
  RecordingObject::Make(row->GetView())->Destroyed = &labelGone;
  // A child someone else keeps outlives the parent, unlinked.
  CViewElement* kept = MakeView(panel, 0, 0, 5, 5);
  // This second reference is what keeps the view valid after the panel goes, so its links can
  // still be read below. The Release near the end gives it back.
  kept->AddRef();

  CountingLayout layout;
  // The panel takes a counted reference to a layout on the stack. The count has to be back at 0
  // once the panel is destroyed, since the layout itself goes when the test returns.
  panel->SetLayout(&layout);
  EXPECT_EQ(layout.References, 1);
  // Drops the last reference to the panel, so the whole subtree is destroyed before the call
  // returns. From here on panel and row are dangling; only the flags, the layout and the kept view
  // may be used.
  screen->RemoveChild(panel);

  EXPECT_TRUE(rowGone);
  EXPECT_TRUE(labelGone);
  EXPECT_EQ(layout.References, 0);
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(kept->GetPrevSibling(), nullptr);
  kept->Release();
  screen->Release();
}

TEST(ViewElement, ChildOrderAndMoves) {
  CViewElement* screen = MakeScreen();
  CViewElement* a = MakeView(screen, 0, 0, 1, 1);
  CViewElement* b = MakeView(screen, 0, 0, 1, 1);
  CViewElement* c = MakeView(screen, 0, 0, 1, 1);
  auto* node = new FlagNode();
  c->AddListener(node, VIEW_EVENT_CONTENT_CHANGED);

  // Already on top: no links change, but the listeners hear of it.
  c->BringToFront();
  EXPECT_EQ(screen->GetLastChild(), c);
  EXPECT_TRUE(node->IsDirty());

  // Starting from a, b, c: moving a to the front gives b, c, a, and sending c to the back gives c,
  // b, a. The first child is the bottom one and the last child the top one. The checks follow the
  // links both ways, because a move has to mend both.
  a->BringToFront();
  c->SendToBack();
  EXPECT_EQ(screen->GetFirstChild(), c);
  EXPECT_EQ(c->GetNextSibling(), b);
  EXPECT_EQ(b->GetNextSibling(), a);
  EXPECT_EQ(screen->GetLastChild(), a);
  EXPECT_EQ(a->GetPrevSibling(), b);

  b->SetId(7);
  EXPECT_EQ(screen->FindById(7), b);
  EXPECT_EQ(screen->FindById(8), nullptr);
  // Gives up only the test's own reference. The node is still registered on c, which holds another
  // until the screen's tree is destroyed.
  node->Release();
  screen->Release();
}

TEST(ViewElement, AbsolutePositionFollowsTheOrigin) {
  CViewElement* screen = MakeScreen();
  CViewElement* list = MakeView(screen, 100, 50, 300, 300);
  CViewElement* content = MakeView(list, 0, -40, 300, 600);  // scrolled up by 40
  // From now on the list's other children are placed relative to the content view, so moving that
  // one view scrolls them all. The row lands at x = 100 + 0 + 10 = 110 and y = 50 - 40 + 60 = 70.
  list->SetChildOrigin(content);
  CViewElement* row = MakeView(list, 10, 60, 100, 20);
  auto* bar = new CViewElement();
  bar->SetFixedOrigin(true);
  // The list holds its own reference after the append, so the creating one is dropped at once and
  // bar stays usable through the list.
  list->AppendChild(bar)->Release();
  bar->SetX(290);
  bar->SetHeight(300);
  EXPECT_EQ(row->GetAbsoluteX(), 110);
  EXPECT_EQ(row->GetAbsoluteY(), 70);
  EXPECT_EQ(bar->GetAbsoluteY(), 50);  // fixed: placed by the list itself

  // Moving an ancestor moves every descendant.
  list->SetX(200);
  list->SetY(80);
  EXPECT_EQ(row->GetAbsoluteX(), 210);
  EXPECT_EQ(row->GetAbsoluteY(), 100);
  EXPECT_EQ(bar->GetAbsoluteX(), 490);
  // The bar's 490 less the row's 210. Absolute positions are compared, although the row is placed
  // through the content view and the bar is not.
  EXPECT_EQ(row->CompareX(bar), 280);
  screen->Release();
}

TEST(ViewElement, SameValueStillDirtiesAndNotifiesButDoesNotRelayoutTheParent) {
  std::vector<std::string> log;
  CViewElement* screen = MakeScreen();
  CViewElement* list = MakeView(screen, 0, 0, 300, 300);
  CountingLayout layout;
  list->SetLayout(&layout);
  RecordingObject* row = RecordingObject::Make(list, &log);
  row->GetView()->SetWidth(100);
  row->GetView()->SetHeight(20);
  row->GetView()->SetX(5);
  auto* node = new FlagNode();
  row->GetView()->AddListener(node, VIEW_EVENT_X_CHANGED);
  // The setters above may already have caused relayouts, so the later checks count from here
  // rather than from zero.
  const int relayouts = layout.Relayouts;
  GetRenderManager().ClearDirty();
  log.clear();

  // The stored x is already 5. The dirty area, the listener and the owner's log must still react;
  // only the parent's relayout depends on a real change.
  row->GetView()->SetX(5);
  EXPECT_FALSE(GetRenderManager().DirtyRects().empty());
  EXPECT_TRUE(node->IsDirty());
  EXPECT_EQ(log, (std::vector<std::string>{"x"}));
  EXPECT_EQ(layout.Relayouts, relayouts);

  row->GetView()->SetX(6);
  EXPECT_EQ(layout.Relayouts, relayouts + 1);

  // Excluded from layout: the parent does not relayout even on a real change.
  row->GetView()->SetExcludeFromLayout(true);
  row->GetView()->SetX(7);
  EXPECT_EQ(layout.Relayouts, relayouts + 1);
  row->GetView()->RemoveListener(node);
  node->Release();
  screen->RemoveChild(list);
  screen->Release();
}

TEST(ViewElement, AlignmentPlacesTheViewInItsParent) {
  struct Case {
    INT32 horizontal;
    INT32 vertical;
    INT32 offset;
    INT32 x;
    INT32 y;
  };
  // The view is 50 by 20 in a parent of 101 by 100, and starts at 9, 9. At the end the offset is
  // taken off the far edge: 101 - 50 - 4 = 47 and 100 - 20 - 4 = 76. Centring ignores the offset
  // and drops the half pixel of 25.5. With no alignment both the offset and the parent are
  // ignored, so 9 stays.
  const Case cases[] = {
      {VIEW_ALIGN_START, VIEW_ALIGN_START, 4, 4, 4},
      {VIEW_ALIGN_CENTER, VIEW_ALIGN_CENTER, 4, 25, 40},  // (101 - 50) / 2, (100 - 20) / 2
      {VIEW_ALIGN_END, VIEW_ALIGN_END, 4, 47, 76},
      {VIEW_ALIGN_NONE, VIEW_ALIGN_NONE, 4, 9, 9},
  };
  for (const Case& c : cases) {
    CViewElement* screen = MakeScreen();
    CViewElement* parent = MakeView(screen, 0, 0, 101, 100);
    CViewElement* view = MakeView(parent, 9, 9, 50, 20);
    // The offsets go in before the alignments, so the position checked is the one reached with
    // both known.
    view->SetAlignOffsetX(c.offset);
    view->SetAlignOffsetY(c.offset);
    view->SetHorizontalAlign(c.horizontal);
    view->SetVerticalAlign(c.vertical);
    EXPECT_EQ(view->GetX(), c.x) << c.horizontal;
    EXPECT_EQ(view->GetY(), c.y) << c.vertical;
    screen->Release();
  }
}

TEST(ViewElement, ResizingAParentRealignsItsSubtree) {
  CViewElement* screen = MakeScreen();
  CViewElement* parent = MakeView(screen, 0, 0, 100, 100);
  CViewElement* box = MakeView(parent, 0, 0, 40, 40);
  CViewElement* dot = MakeView(box, 0, 0, 10, 10);
  box->SetHorizontalAlign(VIEW_ALIGN_CENTER);
  dot->SetHorizontalAlign(VIEW_ALIGN_END);
  // This alone would centre the box at (200 - 40) / 2 = 80. Widening the box to 60 then has to
  // realign the box itself, to (200 - 60) / 2 = 70, and its child, to 60 - 10 = 50.
  parent->SetWidth(200);
  box->SetWidth(60);
  EXPECT_EQ(box->GetX(), 70);
  EXPECT_EQ(dot->GetX(), 50);
  screen->Release();
}

TEST(ViewElement, FitsItsSizeToTheVisibleChildren) {
  CViewElement* screen = MakeScreen();
  CViewElement* box = MakeView(screen, 0, 0, 10, 10);
  box->SetAutoWidth(true);
  box->SetFitMarginLeft(3);
  box->SetFitMarginRight(2);
  MakeView(box, 10, 0, 30, 15);
  // Far larger than the others, so counting it by mistake would show in the fitted width at once.
  CViewElement* hidden = MakeView(box, 0, 0, 500, 500);
  hidden->SetVisible(false);
  MakeView(box, 0, 5, 20, 20);
  box->FitToChildren();
  EXPECT_EQ(box->GetWidth(), 45);   // 40 + both margins
  EXPECT_EQ(box->GetHeight(), 10);  // only the width is fitted

  box->SetAutoSize(true);
  box->FitToChildren();
  // The lowest visible edge is 5 + 20 = 25, from the last child. The first child reaches only 15,
  // so a child's position counts as well as its size.
  EXPECT_EQ(box->GetHeight(), 25);
  screen->Release();
}

TEST(ViewElement, KeepInsideMovesTheViewBackIntoItsClipAncestor) {
  CViewElement* screen = MakeScreen();
  CViewElement* clip = MakeView(screen, 100, 100, 200, 100);
  clip->SetClipChildren(true);
  // Starts outside on two sides: the right edge is at 150 + 80 = 230 in a parent 200 wide, and the
  // top is 20 above it.
  CViewElement* popup = MakeView(clip, 150, -20, 80, 40);
  popup->SetKeepInside(true);
  popup->SetWidth(90);
  EXPECT_EQ(popup->GetX(), 110);  // right edge back at 200
  EXPECT_EQ(popup->GetY(), 0);    // top edge back at 0
  // Larger than the ancestor and starting left of it: the left edge wins.
  popup->SetX(-50);
  // Lining up the right edges would put x at 200 - 300 = -100, which hides the start of the view;
  // the expected 0 keeps the start visible.
  popup->SetWidth(300);
  EXPECT_EQ(popup->GetX(), 0);
  screen->Release();
}

TEST(ViewElement, HidingAndRemovingDirtyTheViewsArea) {
  CViewElement* screen = MakeScreen();
  CViewElement* panel = MakeView(screen, 10, 20, 100, 50);
  CViewElement* tip = MakeView(screen, 300, 300, 40, 30);
  // Written out in screen coordinates beforehand, because the area to repaint is where the view
  // was before it was hidden or removed.
  const UI_RECT panelArea{10, 20, 110, 70};
  const UI_RECT tipArea{300, 300, 340, 330};

  // Building the tree dirties areas too. Without clearing them the check could pass on a rectangle
  // left over from the set-up.
  GetRenderManager().ClearDirty();
  panel->SetVisible(false);
  EXPECT_TRUE(CoversRect(panelArea));

  GetRenderManager().ClearDirty();
  screen->RemoveChild(tip);
  EXPECT_TRUE(CoversRect(tipArea));
  screen->Release();
}

TEST(ViewElement, ManyDirtyAreasBecomeTheWholeScreen) {
  CViewElement* screen = MakeScreen();
  CViewElement* view = MakeView(screen, 0, 0, 2, 2);
  GetRenderManager().ClearDirty();
  // The view is 2 wide and moves in steps of 3, so neighbouring positions, such as 0 to 2 and 3 to
  // 5, leave a gap. The single rectangle left at the end therefore comes from the number of areas,
  // not from joining ones that touch.
  for (INT32 x = 0; x < 50; ++x) view->SetX(x * 3);
  ASSERT_EQ(GetRenderManager().DirtyRects().size(), 1u);
  EXPECT_TRUE(CoversRect(UI_RECT{0, 0, 1024, 768}));
  screen->Release();
}

TEST(ViewElement, ListenersHearOnlyTheirEvents) {
  CViewElement* screen = MakeScreen();
  CViewElement* view = MakeView(screen, 0, 0, 10, 10);
  auto* sizes = new FlagNode();
  auto* content = new FlagNode();
  view->AddListener(sizes, VIEW_EVENT_WIDTH_CHANGED | VIEW_EVENT_HEIGHT_CHANGED);
  view->AddListener(content, VIEW_EVENT_CONTENT_CHANGED);

  // A y change is in neither node's mask, so both must stay clean.
  view->SetY(4);
  EXPECT_FALSE(sizes->IsDirty());
  EXPECT_FALSE(content->IsDirty());
  view->RequestLayout();  // 18 shares the content bit
  EXPECT_TRUE(content->IsDirty());
  EXPECT_FALSE(sizes->IsDirty());
  view->SetHeight(4);
  EXPECT_TRUE(sizes->IsDirty());

  // Registered listeners are counted; the view releases them when it dies.
  view->RemoveListener(sizes);
  sizes->Release();
  screen->Release();
  // The content node is still registered when the screen goes, so the view has released its
  // reference by now. This one is the test's own, and it has to be valid still.
  content->Release();
}

TEST(ViewElement, CullingLeavesViewsThatTouchTheScreen) {
  struct Case {
    INT32 x;
    INT32 y;
    INT32 width;
    bool culled;
  };
  // The screen is 1024 by 768 and an edge that only touches it counts as on it. At x = -30 a width
  // of 29 ends at -1 and is culled, while 30 ends at 0 and stays. On the far side 1024 stays and
  // 1025 is culled.
  const Case cases[] = {
      {-30, 0, 29, true}, {-30, 0, 30, false}, {1024, 0, 10, false}, {1025, 0, 10, true}, {0, 769, 10, true},
  };
  for (const Case& c : cases) {
    CViewElement* screen = MakeScreen();
    CViewElement* view = MakeView(screen, c.x, c.y, c.width, 10);
    EXPECT_EQ(view->CullIfOffscreen(), c.culled) << c.x << " " << c.width;
    screen->Release();
  }
}

// A button whose own view is hit-testable, with a label that is not, inside a panel.
TEST(ViewElement, HitTestFindsTheDeepestTopmostView) {
  CViewElement* screen = MakeScreen();
  CViewElement* panel = MakeView(screen, 0, 0, 400, 400);
  CViewElement* button = MakeView(panel, 10, 10, 100, 40);
  button->SetHitTestable(true);
  CViewElement* label = MakeView(button, 5, 5, 60, 20);
  CViewElement* cover = MakeView(panel, 200, 200, 100, 100);

  // The point is inside panel, button and label, the label covering 15 to 75 by 15 to 35 on the
  // screen. Asking for hit-testable views passes over the label and settles on the button around
  // it.
  EXPECT_EQ(screen->HitTest(20, 20, HIT_TEST_ANY), label);
  EXPECT_EQ(screen->HitTest(20, 20, HIT_TEST_HITTABLE), button);
  EXPECT_EQ(screen->HitTest(250, 250, HIT_TEST_ANY), cover);
  // Nothing hit-testable under the point: the view asked.
  EXPECT_EQ(screen->HitTest(250, 250, HIT_TEST_HITTABLE), screen);

  // A clipping parent keeps its children's hits inside itself.
  CViewElement* spill = MakeView(cover, 150, 0, 50, 50);
  // The spill view covers 350 to 400 across, outside its parent's 200 to 300 but inside the panel.
  // Without clipping, the search must look at children even where the parent itself is missed.
  EXPECT_EQ(screen->HitTest(360, 210, HIT_TEST_ANY), spill);
  cover->SetClipChildren(true);
  EXPECT_EQ(screen->HitTest(360, 210, HIT_TEST_ANY), panel);

  // A hidden parent hides the subtree, whatever the children's own flags.
  panel->SetVisible(false);
  EXPECT_EQ(screen->HitTest(20, 20, HIT_TEST_ANY), screen);
  screen->Release();
}

TEST(ViewElement, FocusSearchTakesOnlyVisibleEnabledOwnedViews) {
  CViewElement* screen = MakeScreen();
  CViewElement* page = MakeView(screen, 0, 0, 500, 500);
  // Meets every condition but the owner, as the next view fails only on being enabled. Both come
  // before the group, so the search has to pass over them.
  CViewElement* ownerless = MakeView(page, 0, 0, 10, 10);
  ownerless->SetFocusable(true);
  ownerless->SetEnabled(true);
  RecordingObject* disabled = RecordingObject::Make(page);
  disabled->GetView()->SetFocusable(true);
  disabled->GetView()->SetEnabled(false);
  CViewElement* group = MakeView(page, 0, 0, 10, 10);
  RecordingObject* first = RecordingObject::Make(group);
  RecordingObject* second = RecordingObject::Make(group);
  first->GetView()->SetFocusable(true);
  second->GetView()->SetFocusable(true);

  // The search starts at the child given, goes on through its siblings and descends into them: the
  // group is not focusable itself, yet its children are found. The search for the last one runs
  // the same way backwards.
  EXPECT_EQ(page->FindFirstFocusable(page->GetFirstChild()), first->GetView());
  EXPECT_EQ(page->FindLastFocusable(page->GetLastChild()), second->GetView());
  // The default child is searched before the children.
  group->SetDefaultChild(second->GetView());
  EXPECT_EQ(page->FindFirstFocusable(page->GetFirstChild()), second->GetView());

  group->SetVisible(false);
  EXPECT_EQ(page->FindFirstFocusable(page->GetFirstChild()), nullptr);
  screen->Release();
}

TEST(ViewElement, SelectsTheDeepestDefaultChild) {
  std::vector<std::string> log;
  CViewElement* screen = MakeScreen();
  CViewElement* tabs = MakeView(screen, 0, 0, 100, 100);
  RecordingObject* tab = RecordingObject::Make(tabs, &log, "tab");
  RecordingObject* inner = RecordingObject::Make(tab->GetView(), &log, "inner");
  tabs->SetDefaultChild(tab->GetView());
  tab->GetView()->SetDefaultChild(inner->GetView());

  tabs->SelectDefaultChild();  // selection not enabled
  EXPECT_EQ(tabs->GetSelectedChild(), nullptr);

  tabs->SetSelectionEnabled(true);
  tabs->SelectDefaultChild();
  // The tabs view records the end of the default chain, here a grandchild, not its direct child.
  EXPECT_EQ(tabs->GetSelectedChild(), inner->GetView());
  EXPECT_TRUE(inner->GetView()->GetSelected());

  tab->GetView()->SetDefaultChild(nullptr);
  tabs->SelectDefaultChild();
  EXPECT_FALSE(inner->GetView()->GetSelected());
  EXPECT_TRUE(tab->GetView()->GetSelected());
  // The inner owner is told twice, once on being selected and once on losing the selection, and
  // the second comes before the tab is told. The call made while selection was off left no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"inner: selected", "inner: selected", "tab: selected"}));
  screen->Release();
}

TEST(ViewElement, EffectiveAlphaScalesThroughTheAncestors) {
  CViewElement* screen = MakeScreen();
  CViewElement* outer = MakeView(screen, 0, 0, 10, 10);
  CViewElement* inner = MakeView(outer, 0, 0, 10, 10);
  outer->SetAlpha(128);
  inner->SetAlpha(200);
  EXPECT_EQ(inner->GetEffectiveAlpha(), 100);  // 200 * 128 / 255, truncated
  screen->Release();
}

// Every place that keeps a plain pointer to a view lets go of it when the view dies.
TEST(ViewElement, ADeadViewIsForgottenEverywhere) {
  CViewElement* screen = MakeScreen();
  CFocusList focus;
  CViewTimerService* timers = GetViewTimerService(0);
  CViewElement* page = MakeView(screen, 0, 0, 500, 500);
  CViewElement* group = MakeView(page, 0, 0, 100, 100);
  RecordingObject* row = RecordingObject::Make(group);
  CViewElement* view = row->GetView();
  RecordingObject* other = RecordingObject::Make(page);

  // The set-up leaves pointers at different depths: the page's default child is the group, while
  // its selected child is the row's view two levels down. Forgetting only direct children would
  // miss the second.
  page->SetDefaultChild(group);
  group->SetDefaultChild(view);
  page->SetSelectionEnabled(true);
  page->SelectDefaultChild();
  gFocusedView = view;
  focus.AddView(view, true);
  focus.AddView(other->GetView(), true);
  focus.SetFocus(view);
  const UINT32 timer = timers->AddViewTimer(view, 10, 0);
  GetRenderManager().SetCurrentPageView(group);

  // Destroys the group, the row and the row's view in one go. The local pointers to them must not
  // be followed after this.
  page->RemoveChild(group);

  EXPECT_EQ(page->GetDefaultChild(), nullptr);
  EXPECT_EQ(page->GetSelectedChild(), nullptr);
  EXPECT_EQ(gFocusedView, nullptr);
  EXPECT_EQ(GetRenderManager().GetCurrentPageView(), nullptr);
  CViewElement* found = nullptr;
  focus.Navigate(FOCUS_FOCUSED, &found);
  EXPECT_EQ(found, nullptr);
  // The list drops only the dead entry and remains usable: the view added second is now the first.
  focus.Navigate(FOCUS_FIRST, &found);
  EXPECT_EQ(found, other->GetView());
  // The timer's record can still be read by its id after the view is gone; it is only marked
  // inactive.
  EXPECT_FALSE(timers->ViewTimer(timer).Active);
  for (int tick = 0; tick < 20; ++tick) timers->OnTick();  // nothing left to call
  screen->Release();
}

}  // namespace
