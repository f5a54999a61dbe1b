// The widget layer's table for the widget factory: one line per class, by factory type.
#include "gui/toolkit/widget_factory.h"
#include "gui/widgets/animated_stack_container.h"
#include "gui/widgets/date_editor.h"
#include "gui/widgets/drop_down.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/free_placement_container.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/image_button.h"
#include "gui/widgets/image_control.h"
#include "gui/widgets/image_with_text.h"
#include "gui/widgets/line_control.h"
#include "gui/widgets/multi_line_editor.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/page_option_row.h"
#include "gui/widgets/sliding_page_container.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/time_editor.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/value_text.h"
#include "gui/widgets/vemo_setup_page_container.h"
#include "gui/widgets/vertical_list_container.h"

namespace {

template <typename Widget>
CControl* Make(CViewElement* parent) {
  return new Widget(parent);
}

constexpr WIDGET_CLASS kWidgetClasses[] = {
    {WIDGET_VALUE_TEXT, Make<CValueText>},
    {WIDGET_TEXT_BUTTON, Make<CTextButton>},
    {WIDGET_OPTION_LIST, Make<COptionList>},
    {WIDGET_IMAGE, Make<CImageControl>},
    {WIDGET_EDIT_BOX, Make<CEditBox>},
    {WIDGET_DROP_DOWN, Make<CDropDown>},
    {WIDGET_DATE_EDITOR, Make<CDateEditor>},
    {WIDGET_TIME_EDITOR, Make<CTimeEditor>},
    {WIDGET_PAGE_OPTION_ROW, Make<CPageOptionRow>},
    {WIDGET_MULTI_LINE_EDITOR, Make<CMultiLineEditor>},
    {WIDGET_IMAGE_WITH_TEXT, Make<CImageWithText>},
    {WIDGET_IMAGE_BUTTON, Make<CImageButton>},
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
