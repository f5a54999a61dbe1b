// Tree nodes in a list: indentation, the arrow zone, walking the visible nodes in tree order,
// states that hide nodes, the hover icon's zone, and the header kept in sight.
#include "gui/widgets/tree_node_container.h"

#include <gtest/gtest.h>

#include <map>

#include "gui/toolkit/text_element.h"
#include "gui/widgets/tree_node_layout.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

// A tree in a list: a (a1, a2 (a21)), b, c. Every node is expandable and 23 pixels high.
struct TreeScreen : WidgetScreen {
  CVerticalListContainer* list = MakeWidget<CVerticalListContainer>(page, 0, 0, 300, 100);
  std::map<std::string, CTreeNodeContainer*> nodes;

  TreeScreen() {
    Add("a", nullptr);
    Add("a1", "a");
    Add("a2", "a");
    Add("a21", "a2");
    Add("b", nullptr);
    Add("c", nullptr);
  }
  CTreeNodeContainer* Add(const std::string& name, const char* parent) {
    CViewElement* into = parent != nullptr ? nodes[parent]->GetClientContainer() : list->GetClientContainer();
    auto* node = new CTreeNodeContainer(into);
    node->Release();
    node->GetView()->SetAutoHeight(true);
    node->GetView()->SetWidth(into->GetWidth());
    ATTRIBUTE_RECORD* attributes = nullptr;
    AddByte(&attributes, ATTR_EXPANDABLE, 1);
    AddInt(&attributes, 342, 10);  // indent
    AddInt(&attributes, 310, 16);  // a font size: the label takes the header's height
    node->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    node->SetFocusable(true);
    node->SetState(CONTROL_NORMAL);
    node->UpdateFocusRegistration();
    nodes[name] = node;
    names[node->GetView()] = name;
    return node;
  }
  CViewElement* View(const std::string& name) { return nodes[name]->GetView(); }
  std::string FocusedName() {
    CViewElement* view = Focused();
    return names.count(view) != 0 ? names[view] : "none";
  }
  std::map<CViewElement*, std::string> names;
};

TEST(TreeNode, ChildrenSitOneArrowZoneAndTheIndentRightOfTheirParent) {
  TreeScreen s;
  s.nodes["a"]->Expand();
  EXPECT_EQ(s.nodes["a"]->GetLabel()->GetView()->GetX(), 30);
  EXPECT_EQ(s.View("a1")->GetX(), 30);
  EXPECT_EQ(s.View("a1")->GetY(), 23);
  EXPECT_EQ(s.View("a2")->GetY(), 46);
  EXPECT_TRUE(s.list->GetView()->GetOwner()->IsClass(&kVerticalListContainerClass));
  EXPECT_TRUE(s.nodes["a"]->IsClass(&kTreeNodeContainerClass));
}

TEST(TreeNode, TheArrowZoneEndsAtTwentyPixels) {
  TreeScreen s;
  CTreeNodeContainer* a = s.nodes["a"];
  a->OnClick(21, 5, 1, a->GetView());
  EXPECT_FALSE(a->IsExpanded());
  a->OnClick(20, 5, 1, a->GetView());
  EXPECT_TRUE(a->IsExpanded());
  EXPECT_TRUE(s.View("a1")->GetVisible());
  a->OnClick(0, 200, 1, a->GetView());  // any height of the zone
  EXPECT_FALSE(a->IsExpanded());
  EXPECT_FALSE(s.View("a1")->GetVisible());

  // The square at the right end activates, with a callback.
  static int gActivated;
  gActivated = 0;
  static int gData;
  a->SetBindingData(&gData);
  a->SetCallback([](void*, WIDGET_EVENT* event, void*) { gActivated += event->Code == ACTION_SELECT; });
  const INT32 width = a->GetClientView()->GetWidth();
  a->OnClick(width - 22, 10, 1, a->GetView());
  a->OnClick(width - 23, 10, 1, a->GetView());
  a->OnClick(width - 10, 24, 1, a->GetView());
  EXPECT_EQ(gActivated, 1);
}

TEST(TreeNode, UpAndDownWalkTheVisibleNodesInTreeOrder) {
  TreeScreen s;
  s.nodes["a"]->Expand();
  s.nodes["a2"]->Expand();
  s.focus.SetFocus(s.View("a"));
  std::vector<std::string> walked;
  for (int step = 0; step < 6; ++step) {
    s.Key(ACTION_DOWN);
    walked.push_back(s.FocusedName());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"a1", "a2", "a21", "b", "c", "c"}));

  // Up from b lands on the deepest last visible node of the expanded a.
  s.focus.SetFocus(s.View("b"));
  s.Key(ACTION_UP);
  EXPECT_EQ(s.FocusedName(), "a21");
  s.Key(ACTION_UP);
  EXPECT_EQ(s.FocusedName(), "a2");
  s.focus.SetFocus(s.View("a1"));
  s.Key(ACTION_UP);  // the first child's previous sibling is the label: the parent
  EXPECT_EQ(s.FocusedName(), "a");

  // Collapsed, a's children are passed over.
  s.Key(ACTION_LEFT);
  EXPECT_FALSE(s.nodes["a"]->IsExpanded());
  s.Key(ACTION_DOWN);
  EXPECT_EQ(s.FocusedName(), "b");
}

TEST(TreeNode, StatesHideNodesAndLeftOnALeafGoesToTheContainer) {
  TreeScreen s;
  s.nodes["a"]->Expand();
  // Back to normal inside an expanded parent, a node hides until the parent expands again.
  s.nodes["a1"]->SetState(CONTROL_NORMAL);
  EXPECT_FALSE(s.View("a1")->GetVisible());
  s.nodes["a"]->Expand();
  EXPECT_TRUE(s.View("a1")->GetVisible());
  // Greyed, it stays hidden when the parent expands, and up and down pass over it.
  s.nodes["a1"]->SetState(CONTROL_DISABLED);
  s.nodes["a"]->Collapse();
  s.nodes["a"]->Expand();
  EXPECT_FALSE(s.View("a1")->GetVisible());
  s.focus.SetFocus(s.View("a"));
  s.Key(ACTION_DOWN);
  EXPECT_EQ(s.FocusedName(), "a2");

  // Not expandable: left becomes a notification for the enclosing container.
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddByte(&attributes, ATTR_EXPANDABLE, 0);
  s.nodes["b"]->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  s.focus.SetFocus(s.View("b"));
  s.Key(ACTION_LEFT);
  EXPECT_EQ(s.FocusedName(), "b");
  EXPECT_FALSE(s.nodes["b"]->IsExpanded());
}

TEST(TreeNode, TheHoverIconSwitchesInItsZone) {
  TreeScreen s;
  CTreeNodeContainer* b = s.nodes["b"];
  const INT32 width = b->GetClientView()->GetWidth();
  b->OnPointerEnter(50, 10, 0, b->GetView());
  EXPECT_TRUE(b->GetHover());
  EXPECT_FALSE(b->IsPointerOnIcon());
  b->OnPointerEnter(width - 10, 7, 0, b->GetView());
  EXPECT_TRUE(b->IsPointerOnIcon());
  b->OnPointerEnter(width - 10, 22, 0, b->GetView());
  EXPECT_FALSE(b->IsPointerOnIcon());
  b->OnPointerEnter(width - 5, 21, 0, b->GetView());
  EXPECT_TRUE(b->IsPointerOnIcon());
  b->OnPointerLeave(0, 0, 0, b->GetView());
  EXPECT_FALSE(b->GetHover());
  EXPECT_FALSE(b->IsPointerOnIcon());

  b->SetState(CONTROL_DISABLED);  // disabled nodes ignore the pointer
  b->OnPointerEnter(50, 10, 0, b->GetView());
  EXPECT_FALSE(b->GetHover());
}

TEST(TreeNode, TheFocusedHeaderStaysInTheList) {
  TreeScreen s;
  s.list->GetView()->SetHeight(40);
  // Three headers of 23 in a list of 40: c's header lies below the bottom.
  s.focus.SetFocus(s.View("c"));
  EXPECT_EQ(s.View("c")->GetAbsoluteY() + 23, 40);
  s.focus.SetFocus(s.View("a"));
  EXPECT_EQ(s.View("a")->GetAbsoluteY(), 0);
}

TEST(TreeNode, PageMovesStepNodeByNodeUntilTheListMovedAPage) {
  TreeScreen s;
  for (int i = 0; i < 10; ++i) s.Add("n" + std::to_string(i), nullptr);
  s.list->GetView()->SetHeight(69);  // three headers
  GetDirtyObjectList().Flush();
  s.focus.SetFocus(s.View("a"));
  s.Key(ACTION_PAGE_DOWN);
  const INT32 afterDown = s.list->GetContentView()->GetY();
  EXPECT_LE(afterDown, -69);       // at least one page
  EXPECT_GT(afterDown, -69 - 23);  // and stopped at the first node past it
  EXPECT_TRUE(s.View(s.FocusedName())->GetAbsoluteY() + 23 <= 69);
  s.Key(ACTION_PAGE_UP);
  EXPECT_EQ(s.list->GetContentView()->GetY(), 0);
  EXPECT_EQ(s.View(s.FocusedName())->GetAbsoluteY(), 0);
}

}  // namespace
