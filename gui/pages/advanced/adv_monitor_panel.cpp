// The hardware-monitor panel on the right of the frame: CPU, memory and voltage readings in two
// columns, one reading re-read per page-timer tick.
#include <iterator>

#include "core/hii/hii_strings.h"
#include "core/support/pool.h"
#include "gui/pages/advanced/adv_frame.h"
#include "gui/pages/advanced/adv_panels.h"
#include "gui/pages/board_info/board_info.h"
#include "gui/pages/common/hii_string_helpers.h"
#include "gui/pages/common/page_template.h"
#include "gui/toolkit/widget_factory.h"
#include "resources/string_ids.h"

// Index into kRefreshTable of the next reading. It may rest at kRefreshCount between two ticks,
// which means that a full round is done and the repaint is due.
UINT32 gMonitorRefreshPos = 0;
// Optional hook: while it returns true a tick does nothing and the position stays where it is.
// Null means never held.
bool (*gAdvRefreshesHeld)() = nullptr;

namespace {

struct MONITOR_ROW {
  UINT32 Key;  // the board-info key of the reading
  // Fixed text; only the string behind ValueId is rewritten by the refresh.
  UINT16 LabelId;
  UINT16 ValueId;
};

struct MONITOR_SECTION {
  UINT16 HeadingId;
  const MONITOR_ROW* Rows;
  // Length of Rows, and the upper limit for the item count that the board info reports.
  UINTN Capacity;
};

// Display order. A section shows the first rows up to its count, so a smaller count drops rows
// from the end.
constexpr MONITOR_ROW kCpuRows[] = {
    {2, STR_HWM_FREQUENCY, STR_HWM_CPU_FREQUENCY},           {6, STR_HWM_TEMPERATURE, STR_HWM_CPU_TEMPERATURE},
    {3, STR_HWM_APU_FREQUENCY, STR_HWM_APU_FREQUENCY_VALUE}, {4, STR_HWM_RATIO, STR_HWM_CPU_RATIO},
    {5, STR_HWM_CORE_VOLTAGE, STR_HWM_CPU_CORE_VOLTAGE},
};
constexpr MONITOR_ROW kMemoryRows[] = {
    {9, STR_HWM_FREQUENCY, STR_HWM_MEMORY_FREQUENCY},
    {10, STR_HWM_VOLTAGE_LABEL, STR_HWM_MEMORY_VOLTAGE},
    {12, STR_HWM_CAPACITY, STR_HWM_MEMORY_CAPACITY},
};
constexpr MONITOR_ROW kVoltageRows[] = {
    {15, STR_HWM_12V, STR_HWM_12V_VALUE},
    {14, STR_HWM_5V, STR_HWM_5V_VALUE},
    {13, STR_HWM_3V3, STR_HWM_3V3_VALUE},
};
constexpr MONITOR_SECTION kSections[] = {
    {STR_HWM_CPU, kCpuRows, std::size(kCpuRows)},
    {STR_HWM_MEMORY, kMemoryRows, std::size(kMemoryRows)},
    {STR_HWM_VOLTAGE, kVoltageRows, std::size(kVoltageRows)},
};

// The readings in the order they are re-read.
constexpr MONITOR_ROW kRefreshTable[] = {
    kCpuRows[0],    kCpuRows[1],    kCpuRows[2],     kCpuRows[4],     kCpuRows[3],     kMemoryRows[0],
    kMemoryRows[1], kMemoryRows[2], kVoltageRows[0], kVoltageRows[1], kVoltageRows[2],
};
// 5 + 3 + 3 = 11. Readings that a low item count keeps off the panel are still re-read.
constexpr UINT32 kRefreshCount = std::size(kRefreshTable);

constexpr UINT32 kTextValueType = 105;
constexpr UINT32 kTextValueKind = 201;

// A value text of one of the driver's strings.
PAGE_NODE* NewTextNode(UINT32 nodeId, UINT16 stringId) {
  PoolPtr<PAGE_NODE> node(PageNodeNew());
  auto* descriptor = static_cast<UI_ITEM_DESC*>(PoolAllocZeroed(sizeof(UI_ITEM_DESC)));
  auto* record = static_cast<UI_ITEM_RECORD*>(PoolAllocZeroed(sizeof(UI_ITEM_RECORD)));
  // One check covers all three allocations. The node is held by its PoolPtr, so only the two plain
  // ones are freed by hand.
  if (!node || descriptor == nullptr || record == nullptr) {
    FreePool(descriptor);
    FreePool(record);
    return nullptr;
  }
  record->Head = stringId;
  *descriptor = UI_ITEM_DESC{UI_DESC_ITEM, kItemStaticText, record};
  node->Data = descriptor;
  node->ValueType = kTextValueType;
  node->ValueKind = kTextValueKind;
  // String id 0 means no text. NewContainer passes it and then sets the widget type it really
  // wants.
  node->WidgetType = stringId != 0 ? WIDGET_VALUE_TEXT : WIDGET_IMAGE;
  node->NodeId = nodeId;
  node->DirtyLevel = DIRTY_VALUES;
  return node.Release();
}

PAGE_NODE* NewContainer(UINT32 widgetType, UINT32 nodeId) {
  PAGE_NODE* node = NewTextNode(nodeId, 0);
  if (node != nullptr) {
    node->WidgetType = widgetType;
    node->ValueType = 0;
    node->ValueKind = 0;
  }
  return node;
}

bool AppendChild(PAGE_NODE* parent, PAGE_NODE* child) {
  // A null child is a failed allocation. Taking it here lets callers create and append in one
  // condition.
  if (child == nullptr) return false;
  PageNodeAppendChild(parent, child);
  return true;
}

// One section: its heading row, then its items two to a line; the last of an odd count takes a
// line of its own.
bool AppendSection(PAGE_NODE* panel, const MONITOR_SECTION& section, UINTN count) {
  PAGE_NODE* heading = NewContainer(WIDGET_FREE_PLACEMENT, ADV_NODE_MONITOR_HEADING_ROW);
  // The heading row is appended before its text is made, so a failure leaves it in the tree and
  // not without an owner.
  if (!AppendChild(panel, heading) || !AppendChild(heading, NewTextNode(ADV_NODE_MONITOR_HEADING, section.HeadingId)))
    return false;
  for (UINTN i = 0; i < count; ++i) {
    // With 5 items only i = 4 is wide; with 4 items none is.
    const bool wide = (count % 2) == 1 && i == count - 1;
    PAGE_NODE* row = NewContainer(WIDGET_FREE_PLACEMENT, wide ? ADV_NODE_MONITOR_WIDE_ROW : ADV_NODE_MONITOR_ITEM_ROW);
    if (!AppendChild(panel, row)) return false;
    if (!AppendChild(
            row, NewTextNode(wide ? ADV_NODE_MONITOR_WIDE_LABEL : ADV_NODE_MONITOR_LABEL, section.Rows[i].LabelId)) ||
        !AppendChild(row,
                     NewTextNode(wide ? ADV_NODE_MONITOR_WIDE_VALUE : ADV_NODE_MONITOR_VALUE, section.Rows[i].ValueId)))
      return false;
  }
  return true;
}

}  // namespace

// Needs the frame tree to exist. It appends without removing older sections, so it is meant to run
// once for each tree.
void AdvBuildMonitorPanel() {
  PAGE_NODE* panel = PageNodeFindById(gAdvFrameRoot, ADV_NODE_MONITOR_INNER);
  if (panel == nullptr) return;
  bool earlier = false;
  const UINT64 counts[] = {gBoardInfo.CpuItemCount, gBoardInfo.MemoryItemCount, gBoardInfo.VoltageItemCount};
  static_assert(std::size(counts) == std::size(kSections));
  for (UINTN s = 0; s < std::size(kSections); ++s) {
    // Compared in 64 bits before the cast, so a huge count is capped and not cut off: 9 CPU items
    // become 5.
    const UINTN count = counts[s] < kSections[s].Capacity ? static_cast<UINTN>(counts[s]) : kSections[s].Capacity;
    if (count == 0) continue;
    // A separator goes only between sections that are shown. Without memory items there is a
    // single one, between CPU and voltages.
    if (earlier && !AppendChild(panel, NewContainer(WIDGET_IMAGE, ADV_NODE_MONITOR_SEPARATOR))) return;
    if (!AppendSection(panel, kSections[s], count)) return;
    earlier = true;
  }
  // Last, because styles are matched by node id and the new nodes must already be in the tree.
  PageNodeApplyStyleTable(panel, kAdvFrameStyle);
}

void AdvRefreshMonitorPanel(UINTN) {
  if (gAdvRefreshesHeld != nullptr && gAdvRefreshesHeld()) return;
  PAGE_NODE* panel = PageNodeFindById(gAdvFrameRoot, ADV_NODE_MONITOR);
  // After the eleventh reading the next tick repaints, wraps to 0 and goes on to read the first
  // entry in the same call.
  if (gMonitorRefreshPos >= kRefreshCount) {
    // One repaint after every reading was re-read: the texts changed under the same ids.
    if (panel != nullptr) {
      PageNodeForEachPreOrder(panel, [](PAGE_NODE* node) { node->DirtyLevel = DIRTY_VALUES; });
      PageNodeRefresh(panel);
    }
    // Reset even when there is no panel, since the index below must be within the table.
    gMonitorRefreshPos = 0;
  }
  const MONITOR_ROW& entry = kRefreshTable[gMonitorRefreshPos];
  if (gBoardInfo.GetInfoText != nullptr) {
    CHAR16* text = nullptr;
    UINT64 raw = 0;
    if (!EFI_ERROR(gBoardInfo.GetInfoText(static_cast<INT32>(entry.Key), &text, &raw)) && text != nullptr) {
      // The reading is passed as an argument and not as the format, so a percent sign in it stays
      // plain text.
      SetHiiStringAllLanguages(kOwnStrings, entry.ValueId, u"%s", text);
    }
    FreePool(text);
  }
  // Moves on after a failed read too, so one missing reading does not hold up the others.
  ++gMonitorRefreshPos;
}
