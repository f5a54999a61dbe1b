// The widget layer's table: the factory makes each container and the line from its page node,
// with the class identity that other widgets look for.
#include <gtest/gtest.h>

#include "gui/toolkit/page_node.h"
#include "gui/toolkit/widget_factory.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/vemo_setup_page_container.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

TEST(WidgetClasses, TheFactoryMakesEveryContainerFromItsNode) {
  WidgetScreen s;
  WidgetFactorySetClasses(WidgetClassTable());
  struct CASE {
    UINT32 Type;
    const UI_CLASS_DESCRIPTOR* Identity;  // null: the class has none of its own
  };
  const CASE cases[] = {
      {WIDGET_PAGE_CONTAINER, &kPageContainerClass},
      {WIDGET_VERTICAL_LIST, &kVerticalListContainerClass},
      {WIDGET_HORIZONTAL_LIST, &kHorizontalListContainerClass},
      {WIDGET_FREE_PLACEMENT, nullptr},
      {WIDGET_ANIMATED_STACK, nullptr},
      {WIDGET_FLOW, nullptr},
      {WIDGET_TREE_NODE, &kTreeNodeContainerClass},
      {WIDGET_SLIDING_PAGE, &kPageContainerClass},
      {WIDGET_SETUP_PAGE, &kVemoSetupPageContainerClass},
      {WIDGET_LINE, nullptr},
  };
  for (const CASE& c : cases) {
    PAGE_NODE* node = PageNodeNew();
    node->WidgetType = c.Type;
    CControl* widget = WidgetFactoryCreate(node, s.page);
    ASSERT_NE(widget, nullptr) << c.Type;
    EXPECT_EQ(widget->ReferenceCount(), 1) << c.Type;  // the view's alone
    EXPECT_EQ(widget->GetView()->GetParent(), s.page);
    if (c.Identity != nullptr) {
      EXPECT_TRUE(widget->IsClass(c.Identity)) << c.Type;
    }
    EXPECT_NE(widget->GetClientContainer(), nullptr) << c.Type;
    s.page->RemoveChild(widget->GetView());
    PageNodeFreeTree(node);
  }
}

}  // namespace
