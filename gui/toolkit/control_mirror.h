// The setup core's pages and controls as rows of page nodes. A setup control becomes a row
// (a free-placement container) holding a prompt and, for most controls, a value node; each node
// reads its content, its value descriptor and its state from the setup core when it is bound.
// After a value changed the rows find out what changed and raise their dirty levels; questions
// that ask for a periodic refresh are re-read on the page timer.
#pragma once

#include "core/forms/records.h"
#include "gui/toolkit/control.h"
#include "gui/toolkit/page_node.h"

// Node ids of the rows and their children, the keys of their style groups.
enum UI_ROW_NODE_ID : UINT32 {
  NODE_ROW = 0x10000,
  NODE_PROMPT = 0x10001,
  NODE_SUBMENU_PROMPT = 0x10002,
  NODE_VALUE_CHECKBOX = 0x10004,
  NODE_SUBTITLE_PROMPT = 0x10005,
  NODE_TEXT_PROMPT = 0x10006,
  NODE_VALUE_TEXT = 0x10007,
  NODE_CHECKBOX_PROMPT = 0x10009,
  NODE_VALUE_ONE_OF = 0x1000A,
  NODE_ONE_OF_PROMPT = 0x1000B,
  NODE_VALUE_PASSWORD = 0x1000C,
  NODE_VALUE_DATE = 0x1000F,
  NODE_VALUE_TIME = 0x10010,
  NODE_VALUE_EDIT = 0x10012,
};

// Page ids of the board's own pages that the front end treats specially.
constexpr UINT16 kStartPageId = 10004;
constexpr UINT16 kTopPageId = 10003;
constexpr UINT16 kLivePollPageId = 10013;

// Periodic re-reads of live values run while this is 1; widgets clear it while they edit.
extern UINT8 gPageRefreshEnabled;
// The page id of the setup page opened last.
extern UINT16 gUiLastPageKey;
// Depth mode of the page path texts: the depth below the top page, and the direction of the
// next page opening (0 down, 1 up, 2 neither).
extern UINT8 gUiPathDepthMode;
extern UINT8 gUiPathDepth;
extern UINT8 gUiNavDirection;
// Set while the event handler refreshes the current page.
extern UINT8 gUiInEventHandler;

// The fields of a value node by its control's type; other types keep theirs.
void UiClassifyControl(PAGE_NODE* node, const SETUP_CONTROL* control);
// Appends a row for the control to parent: the row, its prompt and (but for a submenu or a
// subtitle) its value. EFI_OUT_OF_RESOURCES leaves parent as it was.
EFI_STATUS UiBuildControlRow(PAGE_NODE* parent, const SETUP_CONTROL* control);
// Replaces the descriptor's one-of option list with the control's current options.
EFI_STATUS UiLoadOptionList(UI_CONTROL_DESC* descriptor);
void UiFreeOptionList(UI_OPTION_LIST** list);
// Frees a control descriptor with its text and option list.
void UiFreeControlDescriptor(UI_CONTROL_DESC* descriptor);

// The node's content as a new pool buffer and its length in bytes (texts with their NUL).
EFI_STATUS PageNodeGetContent(void* descriptor, void** content, UINTN* length);
// The node's value descriptor (of the node's value kind); EFI_NOT_FOUND when it has none.
EFI_STATUS PageNodeBuildValueDescriptor(PAGE_NODE* node, void** descriptor);
CONTROL_STATE UiControlState(const void* descriptor);

// The first page of the setup core's own form set with the page id; null when none.
const SETUP_PAGE* UiFindPageById(UINT16 pageId);
// Expands a list-type special control into one row per entry under node. Lists are not
// expanded yet: EFI_UNSUPPORTED, and the control shows as one row.
EFI_STATUS UiExpandListControl(PAGE_NODE* node, const SETUP_CONTROL* control);
// The first page with the page id whose form set has the GUID (or none).
struct UI_PAGE_KEY {
  UINT16 PageId;
  EFI_GUID FormSetGuid;
};
const SETUP_PAGE* UiFindPageByKey(const UI_PAGE_KEY& key);
// The titles from the top page down to the page, separated by '\'; a new pool text or null.
CHAR16* UiPagePathText(UINT32 pageNumber);

// Change detection.
void PageNodeDetectChanges(PAGE_NODE* tree);
void PageNodeRefreshRow(PAGE_NODE* row, bool withPrompt);
void PageNodeRefreshPanelRows(PAGE_NODE* node);
PAGE_NODE* PageNodeFindPanel(PAGE_NODE* tree);
void UiRefreshRootPanels();
void UiRefreshCurrentPage();
// One page-timer tick of the periodic refresh; changed is set when a value was re-read.
void UiRefreshCountdown(PAGE_NODE* tree, bool* changed);
