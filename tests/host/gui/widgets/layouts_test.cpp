// The layouts of the containers: the stack, the tree node's rows, the first-free-spot placement,
// and the child order that a container can impose on its child list.
#include <gtest/gtest.h>

#include "gui/widgets/free_placement_layout.h"
#include "gui/widgets/stack_layout.h"
#include "gui/widgets/tree_node_layout.h"
#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

// A parentless container view that the test frees; children are appended and announced to
// the layout as the widget factory does.
struct Container {
  CViewElement* view;
  explicit Container(INT32 width = 500, INT32 height = 500) : view(MakeView(nullptr, 0, 0, width, height)) {}
  ~Container() { view->Release(); }
  CViewElement* Add(INT32 width, INT32 height, INT32 x = 0, INT32 y = 0) const {
    CViewElement* child = MakeView(view, x, y, width, height);
    view->NotifyLayoutChildAdded(child);
    return child;
  }
};

TEST(StackLayout, PlacesVisibleChildrenAlongOneAxis) {
  Container c;
  AttachStackLayout(c.view, STACK_VERTICAL, 8, 4);
  CViewElement* a = c.Add(50, 30, 7, 0);
  CViewElement* hidden = c.Add(50, 30);
  hidden->SetVisible(false);
  CViewElement* b = c.Add(50, 30);
  CViewElement* excluded = c.Add(50, 30);
  excluded->SetExcludeFromLayout(true);
  excluded->SetY(333);
  CViewElement* d = c.Add(50, 30);
  EXPECT_EQ(a->GetY(), 8);
  EXPECT_EQ(b->GetY(), 42);
  EXPECT_EQ(d->GetY(), 76);
  EXPECT_EQ(excluded->GetY(), 333);
  EXPECT_EQ(a->GetX(), 7);  // the other coordinate is left alone

  // A child that grows pushes the ones below it; one that leaves closes the gap.
  a->SetHeight(40);
  EXPECT_EQ(b->GetY(), 52);
  c.view->RemoveChild(b);
  EXPECT_EQ(d->GetY(), 52);
}

TEST(StackLayout, HorizontalSetsOnlyX) {
  Container c;
  CStackLayout* layout = AttachStackLayout(c.view, STACK_HORIZONTAL, 0, 0);
  CViewElement* a = c.Add(40, 10, 0, 5);
  CViewElement* b = c.Add(60, 10, 0, 9);
  layout->SetParam6(3);  // start offset
  layout->SetParam7(2);  // spacing
  c.view->RequestLayout();
  EXPECT_EQ(a->GetX(), 3);
  EXPECT_EQ(b->GetX(), 45);
  EXPECT_EQ(a->GetY(), 5);
  EXPECT_EQ(b->GetY(), 9);
}

TEST(ChildOrder, GrowsInStepsAndKeepsOrder) {
  Container c;
  CStackLayout* layout = AttachStackLayout(c.view, STACK_VERTICAL, 0, 0);
  std::vector<CViewElement*> children;
  for (int i = 0; i < 201; ++i) children.push_back(c.Add(1, 1));
  EXPECT_EQ(layout->OrderCapacity(), 400u);
  ASSERT_EQ(layout->TrackedCount(), 201u);
  for (UINT32 i = 0; i < 201; ++i) EXPECT_EQ(layout->TrackedChild(i), children[i]);
}

TEST(ChildOrder, ApplyRelinksTrackedChildrenAndNeverLosesOrRevivesOne) {
  Container c;
  CStackLayout* layout = AttachStackLayout(c.view, STACK_VERTICAL, 0, 0);
  layout->ApplyChildOrder(c.view);  // nothing tracked: nothing happens

  CViewElement* a = c.Add(10, 10);
  CViewElement* b = c.Add(10, 20);
  CViewElement* gone = c.Add(10, 30);
  CViewElement* d = c.Add(10, 40);
  // An untracked child (appended without telling the layout) must survive the relink.
  CViewElement* untracked = MakeView(c.view, 0, 0, 10, 5);

  // Reverse the list by hand, as a drag would, then drop one child: the removed child leaves
  // the order, so applying it relinks only live children.
  c.view->MoveChildToStart(d);
  c.view->MoveChildToStart(b);
  c.view->RemoveChild(gone);
  EXPECT_EQ(layout->TrackedCount(), 3u);
  layout->ApplyChildOrder(c.view);

  std::vector<CViewElement*> linked;
  for (CViewElement* child = c.view->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    linked.push_back(child);
  EXPECT_EQ(linked, (std::vector<CViewElement*>{a, b, d, untracked}));
  EXPECT_EQ(c.view->GetLastChild(), untracked);
  EXPECT_EQ(untracked->GetPrevSibling(), d);
  EXPECT_EQ(a->GetPrevSibling(), nullptr);
  EXPECT_EQ(d->GetY(), 30);  // laid out again in the new order
}

TEST(TreeNodeLayout, IndentsRowsAndMeasuresThem) {
  Container c;
  CTreeNodeLayout* layout = CTreeNodeLayout::Create();
  layout->SetParam1(10);  // indent
  layout->SetParam2(2);   // start offset
  layout->SetParam4(3);   // row gap
  c.view->SetLayout(layout);
  layout->Release();
  EXPECT_EQ(layout->Extent(), 0);  // laid out with no child

  CViewElement* label = c.Add(100, 23);
  CViewElement* child = c.Add(100, 30);
  CViewElement* hidden = c.Add(100, 30);
  hidden->SetVisible(false);
  EXPECT_EQ(label->GetX(), 30);
  EXPECT_EQ(child->GetX(), 30);
  EXPECT_EQ(label->GetY(), 2);
  EXPECT_EQ(child->GetY(), 28);
  EXPECT_EQ(layout->Extent(), 58 - 2 + 4);
  EXPECT_EQ(layout->ChildCount(), 3);

  // The count follows removals, and the remembered focus index moves with its child.
  layout->SetFocusedChildIndex(2);
  c.view->RemoveChild(child);
  EXPECT_EQ(layout->ChildCount(), 2);
  EXPECT_EQ(layout->FocusedChildIndex(), 1);
  EXPECT_EQ(layout->TrackedChild(1), hidden);
}

// The top-left fill, with the layout's parameters as the container passes them.
struct Placement : Container {
  CFreePlacementLayout* layout = CFreePlacementLayout::Create();
  Placement(INT32 width, INT32 startX, INT32 startY, INT32 gapX, INT32 gapY, INT32 height = 500)
      : Container(width, height) {
    layout->SetParam1(startX);
    layout->SetParam2(startY);
    layout->SetParam3(gapX);
    layout->SetParam4(gapY);
    view->SetLayout(layout);
    layout->Release();
  }
};

TEST(FreePlacementLayout, FillsRowsAroundObstacles) {
  Placement p(250, 10, 5, 10, 10);
  CViewElement* a = p.Add(100, 30);
  CViewElement* b = p.Add(100, 30);
  CViewElement* c = p.Add(100, 30);
  EXPECT_EQ(std::pair(a->GetX(), a->GetY()), std::pair(10, 5));
  EXPECT_EQ(std::pair(b->GetX(), b->GetY()), std::pair(120, 5));
  EXPECT_EQ(std::pair(c->GetX(), c->GetY()), std::pair(10, 45));  // 230 + 100 > 250
  EXPECT_EQ(p.layout->Extent(), 75 - 5 + 10);

  // A hidden second child ends the measuring walk.
  b->SetVisible(false);
  p.view->RequestLayout();
  EXPECT_EQ(p.layout->Extent(), 30 + 10);
}

TEST(FreePlacementLayout, ExcludedChildrenAreObstaclesAndTouchingIsNoOverlap) {
  Placement p(500, 10, 10, 7, 7);
  CViewElement* obstacle = MakeView(p.view, 0, 0, 120, 40);
  obstacle->SetExcludeFromLayout(true);
  obstacle->SetX(0);
  obstacle->SetY(0);
  CViewElement* child = p.Add(50, 20);
  EXPECT_EQ(child->GetX(), 127);
  EXPECT_EQ(obstacle->GetX(), 0);

  // Two children that only touch stay side by side.
  Placement q(500, 0, 0, 0, 0);
  CViewElement* left = q.Add(50, 20);
  CViewElement* right = q.Add(50, 20);
  EXPECT_EQ(left->GetX(), 0);
  EXPECT_EQ(right->GetX(), 50);
  EXPECT_EQ(right->GetY(), 0);
}

TEST(FreePlacementLayout, WideChildrenAndNegativeGapsStillEnd) {
  // Wider than the container: it moves down row by row until it is free.
  Placement p(100, 10, 0, 10, 5);
  CViewElement* a = p.Add(80, 20);
  CViewElement* wide = p.Add(300, 20);
  EXPECT_EQ(a->GetY(), 0);
  EXPECT_EQ(std::pair(wide->GetX(), wide->GetY()), std::pair(10, 25));

  // Gaps that send a child back onto the obstacle it left must not hang the placement.
  Placement q(100, 0, 0, -60, -40);
  q.Add(50, 30);
  q.Add(50, 30);
  q.Add(50, 30);
  SUCCEED();
}

TEST(FreePlacementLayout, BottomRightFillsLeftwards) {
  Placement p(400, 5, 0, 0, 8, 200);
  p.layout->SetDirection(PLACEMENT_FROM_BOTTOM_RIGHT);
  CViewElement* a = p.Add(100, 30);
  CViewElement* b = p.Add(100, 30);
  CViewElement* c = p.Add(200, 30);
  // Last child first, from the corner; each further one left of the one it meets.
  EXPECT_EQ(std::pair(c->GetX(), c->GetY()), std::pair(190, 170));
  EXPECT_EQ(std::pair(b->GetX(), b->GetY()), std::pair(75, 170));
  // No room left of b (75 - 100 - 15 < 0): the start x, one gap below b.
  EXPECT_EQ(std::pair(a->GetX(), a->GetY()), std::pair(5, 208));
}

}  // namespace
