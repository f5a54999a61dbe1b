// The widget layer's table for the controls: the factory makes each control from its page node,
// kept by its parent view alone, and a control that no page uses yet (the multi-line editor)
// works when the factory made it.
#include <gtest/gtest.h>

#include "gui/toolkit/page_node.h"
#include "gui/toolkit/widget_factory.h"
#include "gui/widgets/multi_line_editor.h"
#include "gui/widgets/page_option_row.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

CControl* Create(ControlScreen& s, UINT32 type) {
  PAGE_NODE* node = PageNodeNew();
  node->WidgetType = type;
  CControl* widget = WidgetFactoryCreate(node, s.page);
  FreePool(node);
  return widget;
}

TEST(ControlClasses, TheFactoryMakesEveryControlFromItsNode) {
  ControlScreen s;
  WidgetFactorySetClasses(WidgetClassTable());
  const UINT32 types[] = {
      WIDGET_VALUE_TEXT,      WIDGET_TEXT_BUTTON,       WIDGET_OPTION_LIST,     WIDGET_IMAGE,
      WIDGET_EDIT_BOX,        WIDGET_DROP_DOWN,         WIDGET_DATE_EDITOR,     WIDGET_TIME_EDITOR,
      WIDGET_PAGE_OPTION_ROW, WIDGET_MULTI_LINE_EDITOR, WIDGET_IMAGE_WITH_TEXT, WIDGET_IMAGE_BUTTON};
  for (UINT32 type : types) {
    CControl* widget = Create(s, type);
    ASSERT_NE(widget, nullptr) << type;
    EXPECT_EQ(widget->ReferenceCount(), 1) << type;  // the view's alone
    EXPECT_EQ(widget->GetView()->GetParent(), s.page) << type;
    EXPECT_NE(widget->GetClientContainer(), nullptr) << type;
  }
  // The page option row spans its parent.
  EXPECT_EQ(Create(s, WIDGET_PAGE_OPTION_ROW)->GetView()->GetWidth(), s.page->GetWidth());
}

TEST(ControlClasses, AMultiLineEditorMadeByTheFactoryEditsAndWritesBack) {
  ControlScreen s;
  WidgetFactorySetClasses(WidgetClassTable());
  auto* editor = static_cast<CMultiLineEditor*>(Create(s, WIDGET_MULTI_LINE_EDITOR));
  editor->GetView()->SetWidth(300);
  editor->GetView()->SetHeight(200);
  editor->ApplyAttributes(nullptr);
  editor->SetValueKind(VALUE_DESC_PLAIN);
  editor->SetValueDescriptor(PoolLengths(0, 40));
  editor->SetValueType(VALUE_TEXT);
  auto* storage = static_cast<CHAR16*>(PoolAllocZeroed(41 * sizeof(CHAR16)));
  editor->Bind(storage, 41 * sizeof(CHAR16));
  editor->OnFocusGained();
  TypeText(editor, u"one\rtwo");
  editor->OnFocusLost();
  EXPECT_EQ(std::u16string(static_cast<const CHAR16*>(editor->GetBoundValue())), u"one\ntwo");
}

}  // namespace
