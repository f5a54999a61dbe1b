// The tab strip and the trees of the setup pages: one tab page node per page, one row per
// control.
#include <cstring>

#include "core/browser/special_controls.h"
#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "gui/pages/advanced/adv_frame.h"
#include "gui/pages/board_info/board_info.h"
#include "gui/pages/common/page_template.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/widget_factory.h"

namespace {

// The favourites form set, whose own page the frame shows only on a BootFlow request.
constexpr EFI_GUID FAVORITES_FORMSET_GUID = {
    0x80E1202E, 0x2697, 0x4264, {0x9C, 0xC9, 0x80, 0x76, 0x2C, 0x3E, 0x58, 0x63}};
// The page flag of a page that asks for no menu tab.
constexpr UINT32 kPageNotInMenu = PageFlag::TopLevel;
// The special value of a list-type special control (boot order, languages).
constexpr UINT16 kListSpecialValue = 0xFFFF;
constexpr UINT8 kIfrSubtitleOpcode = 0x02;
constexpr UINT32 kTextValueType = 105;
constexpr UINT32 kTextValueKind = 201;
constexpr UINT32 kLiveValueType = 117;
constexpr UINT8 kLiveRefreshTicks = 3;
constexpr UINT8 kMaxMultiValueKind = 3;
constexpr UINT8 kSingleValueKindFloor = kMaxMultiValueKind + 1;
// Refresh intervals are stored in 200 ms ticks; value countdowns run on the page timer.
constexpr UINT32 kDateTimeTickDivisor = 5;
constexpr UINT32 kValueTickDivisor = 10;
constexpr CHAR16 kSeparatorPrompt[] = u":--:";

const SETUP_CONTROL* ControlAtOffset(UINT32 offset) {
  if (gControlArea == nullptr || offset > gControlAreaSize || gControlAreaSize - offset < sizeof(SETUP_CONTROL))
    return nullptr;
  return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
}

const EFI_GUID* PageFormSetGuid(const SETUP_PAGE* page) {
  const FORMSET_KEY* key = FormSetKeyAt(page->FormSetKeyIndex);
  return key != nullptr ? &key->FormSetGuid : nullptr;
}

bool SameGuid(const EFI_GUID* a, const EFI_GUID& b) { return a != nullptr && std::memcmp(a, &b, sizeof(b)) == 0; }

PAGE_NODE* FrameNode(UINT32 nodeId) { return PageNodeFindById(gAdvFrameRoot, nodeId); }

// A node with a control descriptor of its own.
PAGE_NODE* NewControlNode(UINT32 widgetType, UINT32 nodeId, UINT32 typeId, const void* target, UINT8 state) {
  PoolPtr<PAGE_NODE> node(PageNodeNew());
  auto* descriptor = static_cast<UI_CONTROL_DESC*>(PoolAllocZeroed(sizeof(UI_CONTROL_DESC)));
  if (!node || descriptor == nullptr) {
    FreePool(descriptor);
    return nullptr;
  }
  descriptor->Kind = UI_DESC_CONTROL;
  descriptor->TypeId = typeId;
  descriptor->Target = const_cast<void*>(target);
  descriptor->State = state;
  node->Data = descriptor;
  node->WidgetType = widgetType;
  node->NodeId = nodeId;
  node->DirtyLevel = DIRTY_VALUES;
  return node.Release();
}

// A node of a front-end item with its own record of the given size.
PAGE_NODE* NewItemNode(UINT32 widgetType, UINT32 nodeId, UINT32 itemId, UINT32 typeId, UINTN recordSize) {
  PoolPtr<PAGE_NODE> node(PageNodeNew());
  auto* descriptor = static_cast<UI_ITEM_DESC*>(PoolAllocZeroed(sizeof(UI_ITEM_DESC)));
  void* record = PoolAllocZeroed(recordSize);
  if (!node || descriptor == nullptr || record == nullptr) {
    FreePool(descriptor);
    FreePool(record);
    return nullptr;
  }
  descriptor->Kind = UI_DESC_ITEM;
  descriptor->TypeId = typeId;
  descriptor->Record = record;
  node->Data = descriptor;
  node->WidgetType = widgetType;
  node->NodeId = nodeId;
  node->ObjectId = itemId;
  node->DirtyLevel = DIRTY_VALUES;
  return node.Release();
}

UINT8 StateOfControl(const SETUP_CONTROL* control) {
  switch (ControlGetCondition(control)) {
    case CONDITION_SUPPRESSED: return CONTROL_HIDDEN;
    case CONDITION_GRAYED_OUT: return CONTROL_DISABLED;
    default: return CONTROL_NORMAL;
  }
}

bool IsSubtitleOpcode(const SETUP_CONTROL* control) {
  return control->Opcode != nullptr && control->Opcode[0] == kIfrSubtitleOpcode;
}

UINT32 RowNodeId(const SETUP_CONTROL* control) {
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  if (IsSubtitleOpcode(control) || type == CTRL_SUBTITLE || type == CTRL_TEXT) return ADV_ROW_HEADING;
  if (type == CTRL_DATE || type == CTRL_TIME) return ADV_ROW_DATE_TIME;
  return ADV_ROW;
}

// A text row whose prompt is exactly the separator mark is drawn as a line.
bool IsSeparatorText(const SETUP_CONTROL* control) {
  if (ControlType(*control) != CTRL_TEXT || control->Opcode == nullptr) return false;
  const PoolPtr<CHAR16> prompt(
      HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(control->HiiHandle), IfrGetPromptId(control->Opcode), nullptr));
  if (!prompt) return false;
  const CHAR16* a = prompt.Get();
  const CHAR16* b = kSeparatorPrompt;
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == 0 && *b == 0;
}

// The prompt node of a control: its widget and its style key.
PAGE_NODE* NewPromptNode(const SETUP_CONTROL* control, UINT8 state, UINT16 formId, bool separator) {
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  const bool button = type == CTRL_SUBMENU || type == CTRL_PASSWORD || type == CTRL_ACTION;
  UINT32 nodeId = ADV_PROMPT;
  if (button)
    nodeId = ADV_PROMPT_BUTTON;
  else if (type == CTRL_SUBTITLE)
    nodeId = ADV_PROMPT_SUBTITLE;
  else if (IsSubtitleOpcode(control))
    nodeId = ADV_PROMPT_SUBTITLE_OPCODE;
  else if (type == CTRL_TEXT)
    nodeId = ADV_PROMPT_TEXT;
  else if (type == CTRL_CHECKBOX)
    nodeId = ADV_PROMPT_CHECKBOX;
  else if (type == CTRL_ONE_OF)
    nodeId = ADV_PROMPT_ONE_OF;

  UINT32 widget = button ? WIDGET_TEXT_BUTTON : WIDGET_VALUE_TEXT;
  if (separator) {
    widget = WIDGET_LINE;
    nodeId = ADV_NODE_SEPARATOR_LINE;
  } else if (formId == ADV_FORM_OWN_ROW_STYLES) {
    if (IsSubtitleOpcode(control))
      nodeId = ADV_PROMPT_OWN_SUBTITLE;
    else if (type == CTRL_TEXT)
      nodeId = ADV_PROMPT_OWN_TEXT;
  }
  PAGE_NODE* prompt = NewControlNode(widget, nodeId, UI_TYPE_PROMPT, control, state);
  if (prompt == nullptr) return nullptr;
  prompt->ValueType = kTextValueType;
  prompt->ValueKind = kTextValueKind;
  prompt->CallbackFlag = button ? 1 : 0;
  return prompt;
}

// Live value nodes of a monitor item of the kind: one for a single reading, kind + 1 otherwise.
bool AppendLiveValues(PAGE_NODE* row, const SETUP_CONTROL* control, UINT8 kind, UINT16 formId, UINT8 state) {
  const UINT8 count = kind >= kSingleValueKindFloor ? 1 : static_cast<UINT8>(kind + 1);
  for (UINT8 i = 0; i < count; ++i) {
    UINT32 nodeId = ADV_NODE_LIVE_VALUE + i;
    if (kind >= kSingleValueKindFloor)
      nodeId = kind == kMonitorVoltage ? ADV_NODE_LIVE_VALUE_TEXT : ADV_NODE_LIVE_VALUE_WIDE;
    PAGE_NODE* value = NewControlNode(WIDGET_IMAGE_WITH_TEXT, nodeId, ADV_TYPE_LIVE_VALUE, nullptr, state);
    auto* item = static_cast<ADV_LIVE_ITEM*>(PoolAllocZeroed(sizeof(ADV_LIVE_ITEM)));
    if (value == nullptr || item == nullptr) {
      FreePool(item);
      if (value != nullptr) PageTemplateTreeFree(value);
      return false;
    }
    *item = ADV_LIVE_ITEM{IfrGetPromptId(control->Opcode), formId, kind >= kSingleValueKindFloor ? kind : i, control};
    auto* descriptor = static_cast<UI_CONTROL_DESC*>(value->Data);
    descriptor->Target = item;
    descriptor->RefreshCountdown = kLiveRefreshTicks;
    descriptor->RefreshReload = kLiveRefreshTicks;
    value->ValueType = kLiveValueType;
    PageNodeAppendChild(row, value);
  }
  return true;
}

UINT8 ValueCountdown(const SETUP_CONTROL* control, UINT16 formId, UINT8* reload) {
  const UINT32 ticks = (control->Flags & CF_REFRESH_TICKS) >> kRefreshTicksShift;
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  *reload = 0;
  if (ticks == 0) {
    if (type == CTRL_ONE_OF && (control->Flags & CF_CALLBACK) && formId == ADV_FORM_LIVE_POLL) {
      *reload = kLiveRefreshTicks;
      return kLiveRefreshTicks;
    }
    return 0;
  }
  if (type == CTRL_ACTION) return static_cast<UINT8>(ticks);
  if (type == CTRL_DATE || type == CTRL_TIME) return static_cast<UINT8>(ticks / kDateTimeTickDivisor);
  return static_cast<UINT8>(ticks / kValueTickDivisor);
}

bool IsMonitorPage(UINT16 formId) { return formId == ADV_FORM_MONITOR || formId == ADV_FORM_MONITOR_2; }

// The row of one control, appended to the row list. False when the pool ran dry.
bool AppendControlRow(PAGE_NODE* rowList, const SETUP_CONTROL* control, UINT16 formId) {
  if (ControlGetSpecialValue(control, nullptr) == kListSpecialValue) {
    UiExpandListControl(rowList, control);
    return true;
  }
  const UINT8 state = StateOfControl(control);
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  PAGE_NODE* row = NewControlNode(WIDGET_FREE_PLACEMENT, RowNodeId(control), ADV_TYPE_ROW, control, state);
  if (row == nullptr) return false;
  row->CallbackFlag = 1;
  static_cast<UI_CONTROL_DESC*>(row->Data)->RowCallback = AdvShowItemHelp;
  PageNodeAppendChild(rowList, row);

  if (type == CTRL_SUBMENU) {
    PAGE_NODE* arrow = NewControlNode(WIDGET_IMAGE, ADV_NODE_REF_ARROW, 0, control, state);
    if (arrow == nullptr) return false;
    PageNodeAppendChild(row, arrow);
    row->NodeId = ADV_ROW_SUBMENU;
  }

  const bool separator = IsSeparatorText(control);
  PAGE_NODE* prompt = NewPromptNode(control, state, formId, separator);
  if (prompt == nullptr) return false;
  PageNodeAppendChild(row, prompt);

  UINT8 kind = 0;
  if (IsMonitorPage(formId) && (type == CTRL_ONE_OF || type == CTRL_STRING) && gBoardInfo.FindMonitorItem != nullptr &&
      control->Opcode != nullptr && gBoardInfo.FindMonitorItem(IfrGetPromptId(control->Opcode), &kind)) {
    AdvSetMonitorItemStyle(prompt, kind);
    if (!AppendLiveValues(row, control, kind, formId, state)) return false;
  }

  if (IsSubtitleOpcode(control) || separator || type == CTRL_SUBMENU || type == CTRL_PASSWORD) return true;
  PAGE_NODE* value = NewControlNode(WIDGET_VALUE_TEXT, 0, UI_TYPE_VALUE, control, state);
  if (value == nullptr) return false;
  auto* descriptor = static_cast<UI_CONTROL_DESC*>(value->Data);
  descriptor->RefreshCountdown = ValueCountdown(control, formId, &descriptor->RefreshReload);
  UiClassifyControl(value, control);
  if (formId == ADV_FORM_OWN_ROW_STYLES && type == CTRL_TEXT) value->NodeId = ADV_VALUE_OWN_TEXT;
  PageNodeAppendChild(row, value);
  return true;
}

// A page of a form set that is there: not the setup core's own page list head (page 0), not a
// page whose form set is gone, and not the page that is never shown.
bool IsLivePage(const SETUP_PAGE* page) {
  return page != nullptr && page->PageNumber != 0 && page->HiiHandle != kNoFormSetHandle &&
         page->HiiHandle != kRemovedPageHandle && page->FormId != ADV_FORM_NEVER_SHOWN;
}

bool IsShownPage(const SETUP_PAGE* page) {
  if (!IsLivePage(page)) return false;
  if (page->FormId == ADV_FORM_HIDDEN_FAVORITE && SameGuid(PageFormSetGuid(page), FAVORITES_FORMSET_GUID))
    return gAdvBootFlowPageRequest != 0;
  return true;
}

// The tab pages in the order they were built, for the front end's page switches.
void ListTabPage(PAGE_NODE* tabPage) {
  constexpr UINTN kEntry = sizeof(UINTN);  // one pointer
  const UINTN bytes = kEntry * gUiPageTabCount;
  auto* grown = static_cast<PAGE_NODE**>(MemReallocate(gUiPageTabList, bytes, bytes + kEntry));
  if (grown == nullptr) return;
  grown[gUiPageTabCount++] = tabPage;
  gUiPageTabList = grown;
}

// The tab page of a page with its background and its row list; false when the pool ran dry.
bool BuildTabPage(PAGE_NODE* area, const SETUP_PAGE* page, UINT16 localRoot) {
  PAGE_NODE* tabPage = NewControlNode(WIDGET_PAGE_CONTAINER, ADV_NODE_TAB_PAGE, UI_TYPE_PANEL, page, CONTROL_NORMAL);
  if (tabPage == nullptr) return false;
  auto* tabData = static_cast<UI_CONTROL_DESC*>(tabPage->Data);
  tabData->PageNumber = page->PageNumber;
  tabData->FormId = page->FormId;
  PageNodeAppendChild(area, tabPage);
  ListTabPage(tabPage);

  PAGE_NODE* background = NewControlNode(WIDGET_IMAGE, ADV_NODE_PAGE_BACKGROUND, 0, page, CONTROL_NORMAL);
  PAGE_NODE* rows = NewControlNode(WIDGET_VERTICAL_LIST, ADV_NODE_ROW_LIST, UI_TYPE_PANEL_HEADER, page, CONTROL_NORMAL);
  if (background == nullptr || rows == nullptr) {
    if (background != nullptr) PageTemplateTreeFree(background);
    if (rows != nullptr) PageTemplateTreeFree(rows);
    return false;
  }
  rows->ObjectId = ADV_ITEM_ROW_LIST;
  PageNodeAppendChild(tabPage, background);
  PageNodeAppendChild(tabPage, rows);

  // A sub-page links back to its parent. A top-level page does not, also when it is built alone
  // and the walk never met the root page.
  const UINT16 parent = page->ParentPageNumber;
  if (parent != 0 && parent != localRoot && parent != gAdvRootPageNumber) AdvAddBackLink(rows, page);

  bool complete = true;
  for (UINTN i = 0; complete && i < page->ControlCount; ++i) {
    UINT32 offset = 0;
    if (!PageControlOffset(page, i, &offset)) break;
    const SETUP_CONTROL* control = ControlAtOffset(offset);
    if (control != nullptr) complete = AppendControlRow(rows, control, page->FormId);
  }
  PageNodeApplyStyleTable(tabPage, kAdvPageStyle);
  return complete;
}

}  // namespace

void AdvBuildTabStrip() {
  PAGE_NODE* strip = FrameNode(ADV_NODE_TAB_STRIP);
  if (strip == nullptr) return;
  for (UINT32 n = 0; n < OffsetListCount(gPageList); ++n) {
    const SETUP_PAGE* page = SetupPageAt(n);
    if (!IsLivePage(page)) continue;
    if (page->FormId == ADV_FORM_ROOT) {
      gAdvRootPageNumber = page->PageNumber;
      continue;
    }
    const bool topLevel = page->ParentPageNumber == gAdvRootPageNumber || page->ParentPageNumber == 0;
    if (!topLevel || (page->Flags & kPageNotInMenu) != 0) continue;

    PAGE_NODE* tab =
        NewItemNode(WIDGET_TEXT_BUTTON, ADV_NODE_TAB, ADV_ITEM_TAB, ADV_TYPE_TAB_BUTTON, sizeof(ADV_TAB_RECORD));
    if (tab == nullptr) break;
    tab->ValueType = kTextValueType;
    tab->CallbackFlag = 1;
    auto* record = static_cast<ADV_TAB_RECORD*>(PageItemRecord(tab));
    record->Head = page->FormId;
    record->Activate = AdvOnTabActivated;
    if (const EFI_GUID* guid = PageFormSetGuid(page)) record->FormSetGuid = *guid;
    record->RememberedPage = page->PageNumber;
    record->PageNumber = page->PageNumber;
    record->FormId = page->FormId;
    record->ParentPageNumber = page->ParentPageNumber;
    PageNodeAppendChild(strip, tab);
  }
  PageNodeApplyStyleTable(strip, kAdvTabStyle);
}

void AdvBuildPageRange(UINT32 first, UINT32 end) {
  PAGE_NODE* area = FrameNode(ADV_NODE_PAGE_AREA);
  if (area == nullptr) return;
  UINT16 localRoot = 0;
  for (UINT32 n = first; n < end; ++n) {
    const SETUP_PAGE* page = SetupPageAt(n);
    if (!IsShownPage(page)) continue;
    if (page->FormId == ADV_FORM_ROOT) {
      localRoot = page->PageNumber;
      continue;
    }
    if (!BuildTabPage(area, page, localRoot)) return;
  }
}

void AdvAddBackLink(PAGE_NODE* rowList, const SETUP_PAGE* page) {
  PAGE_NODE* row = NewItemNode(WIDGET_FREE_PLACEMENT, ADV_ROW_BACK_LINK, 0, ADV_TYPE_ROW, sizeof(UI_ITEM_RECORD));
  if (row == nullptr) return;
  PageNodeAppendChild(rowList, row);
  PAGE_NODE* arrow = NewItemNode(WIDGET_IMAGE, ADV_NODE_BACK_ARROW, 0, 0, sizeof(UI_ITEM_RECORD));
  PAGE_NODE* button =
      NewItemNode(WIDGET_TEXT_BUTTON, ADV_NODE_BACK_LINK_BUTTON, 0, ADV_TYPE_BACK_LINK, sizeof(ADV_BACK_LINK_RECORD));
  if (arrow != nullptr) PageNodeAppendChild(row, arrow);
  if (button == nullptr) return;
  button->ValueType = kTextValueType;
  button->CallbackFlag = 1;
  auto* record = static_cast<ADV_BACK_LINK_RECORD*>(PageItemRecord(button));
  record->Head = page->PageNumber;
  record->Activate = AdvOnBackLink;
  record->Page = page;
  record->PageNumber = page->PageNumber;
  record->FormId = page->FormId;
  record->ParentPageNumber = page->ParentPageNumber;
  PageNodeAppendChild(row, button);
}

void AdvSetMonitorItemStyle(PAGE_NODE* node, UINT8 kind) {
  static constexpr UINT32 kOneOfIds[] = {0x10018, 0x10019, 0x1001A, 0x1001B, 0x1001C};
  static constexpr UINT32 kTextIds[] = {0x10013, 0x10014, 0x10015, 0x10016, 0x10017};
  const UINTN slot = kind <= kMaxMultiValueKind ? kind : kMaxMultiValueKind + 1;
  if (node->NodeId == ADV_PROMPT_ONE_OF)
    node->NodeId = kOneOfIds[slot];
  else if (node->NodeId == ADV_PROMPT)
    node->NodeId = kTextIds[slot];
}
