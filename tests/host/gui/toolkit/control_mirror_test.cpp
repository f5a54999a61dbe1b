// Setup controls as rows of page nodes: the shape of a row, the state a control's flags give,
// and the change detection that raises only the rows whose content changed.
#include "gui/toolkit/control_mirror.h"

#include <gtest/gtest.h>

#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

SETUP_CONTROL Control(SETUP_CONTROL_TYPE type, UINT32 flags = 0) {
  SETUP_CONTROL control{};
  control.Type = type;
  control.Flags = flags;
  return control;
}

// Valid just for nodes that carry a descriptor: Data can also be null or the NoBindingData marker,
// neither of which may be read through.
UI_CONTROL_DESC* Desc(const PAGE_NODE* node) { return static_cast<UI_CONTROL_DESC*>(node->Data); }

// Descriptors are released in a first pass, while the nodes that lead to them still exist. Each
// Data pointer is then set to the marker, so that nothing reaches a freed descriptor when the tree
// goes in the second pass.
void FreeRows(PAGE_NODE* parent) {
  PageNodeForEachPreOrder(parent, [](PAGE_NODE* node) {
    if (node->Data != nullptr && node->Data != NoBindingData()) UiFreeControlDescriptor(Desc(node));
    node->Data = NoBindingData();
  });
  PageNodeFreeTree(parent);
}

TEST(ControlRows, TakeTheShapeOfTheirControl) {
  Platform platform;
  PAGE_NODE* panel = PageNodeNew();
  SETUP_CONTROL submenu = Control(CTRL_SUBMENU);
  SETUP_CONTROL date = Control(CTRL_DATE);
  SETUP_CONTROL checkbox = Control(CTRL_CHECKBOX, CF_RESET_REQUIRED);
  SETUP_CONTROL password = Control(CTRL_PASSWORD);
  for (const SETUP_CONTROL* control : {&submenu, &date, &checkbox, &password})
    ASSERT_EQ(UiBuildControlRow(panel, control), EFI_SUCCESS);

  struct ROW {
    UINT32 PromptWidget, PromptNode;
    bool HasValue;
    UINT32 ValueType, ValueKind, ValueWidget, ValueNode;
    UINT8 ValueCallback;
  };
  const ROW expected[] = {
      {WIDGET_TEXT_BUTTON, NODE_SUBMENU_PROMPT, false},
      {WIDGET_VALUE_TEXT, NODE_PROMPT, true, VALUE_DATE, VALUE_DESC_PLAIN, WIDGET_DATE_EDITOR, NODE_VALUE_DATE, 0},
      {WIDGET_VALUE_TEXT, NODE_CHECKBOX_PROMPT, true, VALUE_BOOLEAN, 0, WIDGET_TWO_WAY_TOGGLE, NODE_VALUE_CHECKBOX, 1},
      {WIDGET_VALUE_TEXT, NODE_PROMPT, true, VALUE_PASSWORD, VALUE_DESC_PLAIN, WIDGET_EDIT_BOX, NODE_VALUE_PASSWORD, 1},
  };
  PAGE_NODE* row = panel->FirstChild;
  for (const ROW& want : expected) {
    ASSERT_NE(row, nullptr);
    // The loop variable is a reference into the array, so this difference is the row's index and
    // names it in a failure message.
    const auto index = &want - expected;
    EXPECT_EQ(row->WidgetType, WIDGET_FREE_PLACEMENT) << index;
    EXPECT_EQ(row->NodeId, NODE_ROW) << index;
    EXPECT_EQ(Desc(row)->TypeId, UI_TYPE_CONTROL_ROW) << index;
    PAGE_NODE* prompt = row->FirstChild;
    EXPECT_EQ(prompt->WidgetType, want.PromptWidget) << index;
    EXPECT_EQ(prompt->NodeId, want.PromptNode) << index;
    EXPECT_EQ(prompt->ValueType, VALUE_TEXT) << index;
    // The value node is the prompt's next sibling, not its child. A submenu row ends at the
    // prompt.
    PAGE_NODE* value = prompt->Next;
    ASSERT_EQ(value != nullptr, want.HasValue) << index;
    if (value != nullptr) {
      EXPECT_EQ(Desc(value)->TypeId, UI_TYPE_VALUE) << index;
      EXPECT_EQ((std::vector<UINT32>{value->ValueType, value->ValueKind, value->WidgetType, value->NodeId}),
                (std::vector<UINT32>{want.ValueType, want.ValueKind, want.ValueWidget, want.ValueNode}))
          << index;
      EXPECT_EQ(value->CallbackFlag, want.ValueCallback) << index;
      // A new value node starts out dirty, so its first refresh has work to do even when nothing
      // has changed since.
      EXPECT_EQ(value->DirtyLevel, DIRTY_VALUES) << index;
    }
    row = row->Next;
  }
  // The fourth row must be the last, which shows that each build call appended exactly one row.
  EXPECT_EQ(row, nullptr);
  FreeRows(panel);
}

TEST(ControlRows, StateFollowsTheReadOnlyFlagAndNotTheDescriptor) {
  Platform platform;
  SETUP_CONTROL editable = Control(CTRL_ONE_OF);
  SETUP_CONTROL readOnly = Control(CTRL_ONE_OF, CF_READ_ONLY);
  UI_CONTROL_DESC desc{};
  desc.Kind = UI_DESC_CONTROL;
  desc.TypeId = UI_TYPE_VALUE;
  desc.State = CONTROL_HIDDEN;  // what the descriptor held last is not the answer
  desc.Target = &editable;
  // The state is worked out from the flags of the control that Target points at, so CONTROL_HIDDEN
  // in the descriptor has no influence.
  EXPECT_EQ(UiControlState(&desc), CONTROL_NORMAL);
  desc.Target = &readOnly;
  EXPECT_EQ(UiControlState(&desc), CONTROL_DISABLED);
  desc.TypeId = UI_TYPE_PANEL;  // a panel has no control of its own
  EXPECT_EQ(UiControlState(&desc), CONTROL_NORMAL);
  // The marker stands for "no descriptor" and must be recognised before any field is read.
  EXPECT_EQ(UiControlState(NoBindingData()), CONTROL_NORMAL);
}

// A date row re-reads the clock: the same time leaves it clean, a new one raises its value to
// text level with the new content, and a control turned read-only raises the state.
TEST(ControlRows, RefreshRaisesOnlyWhatChanged) {
  Platform platform;
  PAGE_NODE* panel = PageNodeNew();
  SETUP_CONTROL date = Control(CTRL_DATE);
  ASSERT_EQ(UiBuildControlRow(panel, &date), EFI_SUCCESS);
  PAGE_NODE* row = panel->FirstChild;
  PAGE_NODE* value = row->FirstChild->Next;
  // The first refresh fills the descriptor with its content. Without it the next refresh would
  // have nothing to compare against and could not come out clean.
  PageNodeRefreshRow(row, false);
  ASSERT_NE(Desc(value)->Text, nullptr);
  // For a date, Text holds a raw EFI_TIME and not characters, so the length is that of the
  // structure.
  ASSERT_EQ(Desc(value)->TextLength, sizeof(EFI_TIME));
  // Levels are put back to clean by hand, so that what is seen after the next refresh was raised
  // by that refresh.
  PageNodeForEachPreOrder(row, [](PAGE_NODE* node) { node->DirtyLevel = DIRTY_CLEAN; });

  PageNodeRefreshRow(row, false);
  EXPECT_EQ(value->DirtyLevel, DIRTY_CLEAN);
  EXPECT_EQ(row->DirtyLevel, DIRTY_CLEAN);

  EFI_TIME now{};
  ASSERT_EQ(gRT->GetTime(&now, nullptr), EFI_SUCCESS);
  // Reading the clock first and moving the year by one guarantees a difference while the other
  // fields stay valid for SetTime.
  now.Year = static_cast<UINT16>(now.Year + 1);
  ASSERT_EQ(gRT->SetTime(&now), EFI_SUCCESS);
  PageNodeRefreshRow(row, false);
  EXPECT_EQ(value->DirtyLevel, DIRTY_TEXT);
  EXPECT_EQ(reinterpret_cast<const EFI_TIME*>(Desc(value)->Text)->Year, now.Year);
  EXPECT_EQ(row->DirtyLevel, DIRTY_CLEAN);

  // The row refers to the caller's control and did not copy it, so a flag changed here is seen by
  // the next refresh. The control must outlive its rows.
  date.Flags = CF_READ_ONLY;
  PageNodeRefreshRow(row, false);
  EXPECT_EQ(row->DirtyLevel, DIRTY_STATE);
  EXPECT_EQ(Desc(row)->State, CONTROL_DISABLED);
  FreeRows(panel);
}

}  // namespace
