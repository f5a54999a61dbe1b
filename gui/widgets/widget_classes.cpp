// The widget layer's table for the widget factory: one line per class, by factory type.
#include "gui/toolkit/widget_factory.h"
#include "gui/widgets/animated_stack_container.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/free_placement_container.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/line_control.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/sliding_page_container.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/vemo_setup_page_container.h"
#include "gui/widgets/vertical_list_container.h"

namespace {

template <typename Widget>
CControl* Make(CViewElement* parent) {
  return new Widget(parent);
}

constexpr WIDGET_CLASS kWidgetClasses[] = {
    {WIDGET_LINE, Make<CLineControl>},
    {WIDGET_PAGE_CONTAINER, Make<CPageContainer>},
    {WIDGET_VERTICAL_LIST, Make<CVerticalListContainer>},
    {WIDGET_HORIZONTAL_LIST, Make<CHorizontalListContainer>},
    {WIDGET_FREE_PLACEMENT, Make<CFreePlacementContainer>},
    {WIDGET_ANIMATED_STACK, Make<CAnimatedStackContainer>},
    {WIDGET_FLOW, Make<CFlowContainer>},
    {WIDGET_TREE_NODE, Make<CTreeNodeContainer>},
    {WIDGET_SLIDING_PAGE, Make<CSlidingPageContainer>},
    {WIDGET_SETUP_PAGE, Make<CVemoSetupPageContainer>},
};

}  // namespace

std::span<const WIDGET_CLASS> WidgetClassTable() { return kWidgetClasses; }
