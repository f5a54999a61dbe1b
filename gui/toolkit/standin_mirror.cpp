#include "gui/toolkit/standin_mirror.h"

#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/setup_data/setup_data.h"
#include "gui/toolkit/widget_factory.h"

namespace {
struct CLASS_ROW {
  UINT16 Type;
  UINT32 ValueType, ValueKind, WidgetType, NodeId;
};
constexpr CLASS_ROW kClasses[] = {
    {CTRL_SUBMENU, 105, 201, WIDGET_VALUE_TEXT, 0x10002}, {CTRL_ACTION, 105, 201, WIDGET_VALUE_TEXT, 0x10002},
    {CTRL_LABEL, 105, 201, WIDGET_VALUE_TEXT, 0x10001},   {CTRL_TEXT, 105, 0, WIDGET_VALUE_TEXT, 0x10007},
    {CTRL_DATE, 108, 201, WIDGET_DATE_EDITOR, 0x1000F},   {CTRL_TIME, 109, 201, WIDGET_TIME_EDITOR, 0x10010},
    {CTRL_ONE_OF, 106, 202, WIDGET_DROP_DOWN, 0x1000A},   {CTRL_CHECKBOX, 107, 0, WIDGET_TWO_WAY_TOGGLE, 0x10004},
    {CTRL_NUMERIC, 104, 211, WIDGET_EDIT_BOX, 0x10012},   {CTRL_PASSWORD, 114, 201, WIDGET_EDIT_BOX, 0x1000C},
    {CTRL_STRING, 105, 201, WIDGET_EDIT_BOX, 0x10012},
};
}  // namespace

void UiClassifyControl(PAGE_NODE* node, const SETUP_CONTROL* control) {
  for (const CLASS_ROW& row : kClasses) {
    if (row.Type != ControlType(*control)) continue;
    node->ValueType = row.ValueType;
    node->ValueKind = row.ValueKind;
    node->WidgetType = row.WidgetType;
    node->NodeId = row.NodeId;
    node->CallbackFlag = row.Type < CTRL_LABEL || row.Type > CTRL_TIME;
    return;
  }
}

EFI_STATUS UiExpandListControl(PAGE_NODE*, const SETUP_CONTROL*) { return EFI_UNSUPPORTED; }

const SETUP_PAGE* UiFindPageById(UINT16 pageId) {
  for (UINT32 n = 0; n < OffsetListCount(gPageList); ++n) {
    const SETUP_PAGE* page = SetupPageAt(n);
    if (page != nullptr && page->HiiHandle != 0 && page->FormId == pageId) return page;
  }
  return nullptr;
}

PAGE_NODE* PageNodeFindPanel(PAGE_NODE* tree) {
  PAGE_NODE* found = nullptr;
  PageNodeForEachPreOrder(tree, [&](PAGE_NODE* node) {
    if (found == nullptr && PageNodeDataKind(node) == UI_DESC_CONTROL &&
        static_cast<UI_CONTROL_DESC*>(node->Data)->TypeId == UI_TYPE_PANEL_HEADER)
      found = node;
  });
  return found;
}

void PageNodeDetectChanges(PAGE_NODE* tree) {
  PageNodeForEachPreOrder(tree, [](PAGE_NODE* node) {
    if (node->DirtyLevel < DIRTY_TEXT) node->DirtyLevel = DIRTY_TEXT;
  });
}
