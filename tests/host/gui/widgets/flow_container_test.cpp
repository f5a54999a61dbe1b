// The flow container: rows that wrap, dragging a child past half a neighbour's width swaps
// them, and a drop rebuilds the focus order from left to right.
#include "gui/widgets/flow_container.h"

#include <gtest/gtest.h>

#include "gui/widgets/flow_layout.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

struct FlowScreen : WidgetScreen {
  CFlowContainer* flow;
  std::vector<TestRow*> children;

  FlowScreen(INT32 width, int count) {
    flow = MakeWidget<CFlowContainer>(page, 0, 0, width, 300);
    ATTRIBUTE_RECORD* attributes = nullptr;
    for (UINT32 id = 342; id <= 345; ++id) AddInt(&attributes, id, 10);
    flow->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    for (int i = 0; i < count; ++i)
      children.push_back(TestRow::Make(flow->GetClientContainer(), 90, 40, "c" + std::to_string(i)));
  }
  CViewElement* Child(int i) const { return children[i]->GetView(); }
  std::pair<INT32, INT32> At(int i) const { return {Child(i)->GetX(), Child(i)->GetY()}; }
  // The dragged child is the topmost: bring it up as a press does, then let the listeners run.
  void Grab(int i) {
    Child(i)->BringToFront();
    flow->GetLayout()->TrackDraggedChild();
  }
  void DragTo(int i, INT32 x) {
    Child(i)->SetX(x);
    flow->GetLayout()->KeepInsideHorizontally();
  }
  std::vector<CViewElement*> FocusOrder() {
    std::vector<CViewElement*> order;
    focus.SetFocus(Child(0));
    CViewElement* view = nullptr;
    focus.Navigate(FOCUS_FIRST, &view);
    while (view != nullptr && order.size() < children.size()) {
      order.push_back(view);
      focus.SetFocus(view);
      CViewElement* next = nullptr;
      focus.Navigate(FOCUS_NEXT_ENABLED, &next);
      view = next;
    }
    return order;
  }
};

TEST(FlowContainer, FillsRowsAndWraps) {
  FlowScreen s(320, 4);
  EXPECT_EQ(s.At(0), std::pair(10, 10));
  EXPECT_EQ(s.At(1), std::pair(110, 10));
  EXPECT_EQ(s.At(2), std::pair(210, 10));  // 210 + 90 + 10 = 310 is not above 320
  EXPECT_EQ(s.At(3), std::pair(10, 60));

  s.flow->GetView()->SetWidth(300);       // the rows follow the new width
  EXPECT_EQ(s.At(2), std::pair(10, 60));  // 310 > 300
  EXPECT_EQ(s.At(3), std::pair(110, 60));
}

TEST(FlowContainer, AChildWiderThanTheRowStartsANewOneEvenFirst) {
  FlowScreen s(80, 1);
  EXPECT_EQ(s.At(0), std::pair(10, 10 + 10));
}

TEST(FlowContainer, DragPastHalfAWidthSwapsAndTheDropFollowsX) {
  FlowScreen s(320, 3);
  s.Grab(0);
  s.DragTo(0, 10 + 54);  // past half its width, but not at the neighbour's middle
  EXPECT_FALSE(s.flow->GetLayout()->GetSwapped());
  EXPECT_EQ(s.At(1), std::pair(110, 10));
  s.DragTo(0, 10 + 55);  // its right edge reaches the neighbour's middle
  EXPECT_TRUE(s.flow->GetLayout()->GetSwapped());
  EXPECT_EQ(s.At(1), std::pair(10, 10));
  EXPECT_EQ(s.At(0), std::pair(110, 10));

  s.flow->OnPointerUp(0, 0, 0, s.Child(0));
  EXPECT_EQ(s.At(0), std::pair(110, 10));
  EXPECT_EQ(s.FocusOrder(), (std::vector<CViewElement*>{s.Child(1), s.Child(0), s.Child(2)}));
}

TEST(FlowContainer, ADraggedChildStaysInsideAndADropWithoutSwapGoesHome) {
  FlowScreen s(320, 3);
  s.Grab(2);
  s.DragTo(2, -50);
  EXPECT_EQ(s.Child(2)->GetX(), 10);
  s.DragTo(2, 400);
  EXPECT_EQ(s.Child(2)->GetX(), 320 - 10 - 90);
  s.Child(2)->SetY(-30);
  s.flow->GetLayout()->KeepInsideVertically();
  EXPECT_EQ(s.Child(2)->GetY(), 10);
  s.DragTo(2, 230);
  s.flow->OnPointerUp(0, 0, 0, s.Child(2));
  EXPECT_EQ(s.At(2), std::pair(210, 10));
}

TEST(FlowContainer, ManyChildrenAndRemovedOnesDoNoHarm) {
  FlowScreen s(1000, 14);
  s.Grab(13);
  s.flow->GetClientContainer()->RemoveChild(s.Child(13));
  s.children.pop_back();
  s.flow->GetClientContainer()->RemoveChild(s.Child(4));
  s.children.erase(s.children.begin() + 4);
  s.flow->OnPointerUp(0, 0, 0, nullptr);
  EXPECT_EQ(s.FocusOrder().size(), 12u);
}

}  // namespace
