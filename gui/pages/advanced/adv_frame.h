// The Advanced Mode frame: the graphical setup's view of the setup pages themselves. One page
// tree holds a top bar, a strip of menu tabs (one per top-level setup page), a page area showing
// one setup page at a time, a help panel and the hardware-monitor panel. Each reachable setup
// page gets a tab page node in the page area whose rows mirror its controls; trees of pages are
// built when first opened, apart from the start page and a few others built with the frame.
#pragma once

#include "core/forms/records.h"
#include "core/variables/setup_front_end.h"
#include "gui/toolkit/page_node.h"
#include "gui/toolkit/page_services.h"

// Page ids that the frame treats specially.
enum ADV_FORM_ID : UINT16 {
  ADV_FORM_HIDDEN_FAVORITE = 1,  // the favourites form set's own page: shown only on a BootFlow request
  ADV_FORM_ROOT = 10001,         // the root menu: the parent of the top-level pages
  ADV_FORM_FAVORITES = 10003,    // its tab opens the favourites list
  ADV_FORM_START = 10004,
  ADV_FORM_NEVER_SHOWN = 10005,
  ADV_FORM_MONITOR = 10009,
  ADV_FORM_LIVE_POLL = 10013,
  ADV_FORM_OWN_ROW_STYLES = 10075,
  ADV_FORM_MONITOR_2 = 10393,
};

// Items of the frame template (item ids).
enum ADV_ITEM : UINT32 {
  ADV_ITEM_ROOT = 28672,
  ADV_ITEM_LOGO_ALT = 28676,  // left out when the board hides it
  ADV_ITEM_VERSION = 28678,
  ADV_ITEM_TOP_BAR = 28679,
  ADV_ITEM_CLOCK = 28681,
  ADV_ITEM_TOP_BUTTONS = 28684,
  ADV_ITEM_HOT_KEYS = 28685,
  ADV_ITEM_MY_FAVORITE = 28687,
  ADV_ITEM_LANGUAGE = 28690,
  ADV_ITEM_AERIO = 28691,
  ADV_ITEM_SETUP_PAGES = 28695,
  ADV_ITEM_TAB_STRIP = 28696,
  ADV_ITEM_TAB = 28697,
  ADV_ITEM_PAGE_AREA = 28698,
  ADV_ITEM_ROW_LIST = 28700,
  ADV_ITEM_HELP_ICON = 28702,
  ADV_ITEM_HELP = 28703,
  ADV_ITEM_MONITOR = 28704,
  ADV_ITEM_MONITOR_INNER = 28705,
  ADV_ITEM_MONITOR_TITLE_ROW = 28706,
  ADV_ITEM_MONITOR_TITLE = 28708,
  ADV_ITEM_BOTTOM_BAR = 28712,
  ADV_ITEM_LAST_MODIFIED = 28715,
  ADV_ITEM_BAR_SEPARATOR = 28716,
  ADV_ITEM_ORO_MODE = 28717,
  ADV_ITEM_FAQ = 28718,
};

// Node ids: the keys of the style groups and of PageNodeFindById.
enum ADV_NODE_ID : UINT32 {
  ADV_NODE_ROOT = 30720,
  ADV_NODE_GROUND = 30721,
  ADV_NODE_LOGO = 30722,
  ADV_NODE_VERSION = 30726,
  ADV_NODE_TOP_BAR = 30727,
  ADV_NODE_CLOCK_HOLDER = 30728,
  ADV_NODE_CLOCK = 30729,
  ADV_NODE_TOP_BUTTONS = 30732,
  ADV_NODE_HOT_KEYS = 30733,
  ADV_NODE_MY_FAVORITE = 30735,
  ADV_NODE_LANGUAGE = 30738,
  ADV_NODE_AERIO = 30739,
  ADV_NODE_SETUP_PAGES = 30743,
  ADV_NODE_TAB_STRIP = 30744,
  ADV_NODE_TAB = 30745,
  ADV_NODE_BACK_LINK_BUTTON = 30746,
  ADV_NODE_PAGE_AREA = 30747,
  ADV_NODE_TAB_PAGE = 30748,
  ADV_NODE_PAGE_BACKGROUND = 30749,
  ADV_NODE_ROW_LIST = 30750,
  ADV_NODE_HELP_ICON = 30752,
  ADV_NODE_HELP = 30753,
  ADV_NODE_MONITOR = 30754,
  ADV_NODE_MONITOR_INNER = 30755,
  ADV_NODE_MONITOR_HEADING_ROW = 30756,
  ADV_NODE_MONITOR_ICON = 30757,
  ADV_NODE_MONITOR_TITLE = 30758,
  ADV_NODE_MONITOR_HEADING = 30759,
  ADV_NODE_MONITOR_ITEM_ROW = 30760,
  ADV_NODE_MONITOR_WIDE_ROW = 30761,
  ADV_NODE_MONITOR_LABEL = 30762,
  ADV_NODE_MONITOR_WIDE_LABEL = 30763,
  ADV_NODE_MONITOR_VALUE = 30764,
  ADV_NODE_MONITOR_WIDE_VALUE = 30765,
  ADV_NODE_MONITOR_SEPARATOR = 30766,
  ADV_NODE_BOTTOM_BAR = 30767,
  ADV_NODE_LAST_MODIFIED = 30770,
  ADV_NODE_BAR_SEPARATOR = 30771,
  ADV_NODE_ORO_MODE = 30772,
  ADV_NODE_FAQ = 30773,
  ADV_NODE_LIVE_VALUE = 30783,  // 30783 + i for the i-th value of a multi-value reading
  ADV_NODE_LIVE_VALUE_WIDE = 30787,
  ADV_NODE_LIVE_VALUE_TEXT = 30788,
  ADV_NODE_SEPARATOR_LINE = 30789,
  ADV_NODE_REF_ARROW = 30790,
  ADV_NODE_BACK_ARROW = 30791,
};

// Node ids of the rows of a setup page and their prompts.
enum ADV_ROW_NODE_ID : UINT32 {
  ADV_ROW = 0x10000,
  ADV_ROW_BACK_LINK = 0x10011,
  ADV_ROW_HEADING = 0x10020,  // subtitles and texts
  ADV_ROW_DATE_TIME = 0x10021,
  ADV_ROW_SUBMENU = 0x10022,
  ADV_PROMPT = 0x10001,
  ADV_PROMPT_BUTTON = 0x10002,  // submenus, passwords and actions
  ADV_PROMPT_SUBTITLE_OPCODE = 0x10005,
  ADV_PROMPT_TEXT = 0x10006,
  ADV_PROMPT_CHECKBOX = 0x10009,
  ADV_PROMPT_ONE_OF = 0x1000B,
  ADV_PROMPT_SUBTITLE = 0x1000D,
  ADV_PROMPT_OWN_SUBTITLE = 0x1001D,  // the rows of the page with its own row styles
  ADV_PROMPT_OWN_TEXT = 0x1001E,
  ADV_VALUE_OWN_TEXT = 0x1001F,
};

// Descriptor type ids of the frame's items.
enum ADV_ITEM_TYPE : UINT32 {
  ADV_TYPE_TAB_BUTTON = 0x10004,
  ADV_TYPE_LIVE_VALUE = 0x10005,
  ADV_TYPE_TAB_STRIP = 0x1000F,
  ADV_TYPE_PAGES = 0x10010,
  ADV_TYPE_ROW_LIST = 0x10011,
  ADV_TYPE_ROW = 0x10012,
  ADV_TYPE_ROOT = 0x10014,
  ADV_TYPE_BUTTON = 0x10015,
  ADV_TYPE_BACK_LINK = 0x10018,
  ADV_TYPE_MONITOR_PANEL = 0x10019,
  ADV_TYPE_CALLBACK_BUTTON = 0x10028,
};

// How the next page opening was reached.
enum ADV_NAV_KIND : UINT8 { ADV_NAV_FORWARD = 0, ADV_NAV_BACK = 1, ADV_NAV_FAVORITES = 2 };

// The item record of a menu tab button.
// Head: the FormId of the tab's page; Activate: its callback.
struct ADV_TAB_RECORD : UI_PAGE_TITLE_RECORD {
  UINT16 RememberedPage;  // page number last opened under this tab
  UINT16 PageNumber;
  UINT16 FormId;
  UINT16 ParentPageNumber;
};

// The item record of a back-link button.
// Head: the page number of the page; Activate: AdvOnBackLink.
struct ADV_BACK_LINK_RECORD : UI_ITEM_RECORD {
  const SETUP_PAGE* Page;
  UINT16 PageNumber;
  UINT16 FormId;
  UINT16 ParentPageNumber;
};

// The item of a live monitor value node.
struct ADV_LIVE_ITEM {
  UINT16 PromptId;
  UINT16 FormId;
  UINT8 Index;  // the kind for a single node, else the value's position
  const SETUP_CONTROL* Control;
};

extern PAGE_NODE* gAdvCurrentTab;
extern PAGE_NODE* gAdvPreviousTab;
extern UINT16 gAdvRootPageNumber;
extern UINT16 gAdvCurrentPageNumber;
extern UINT16 gAdvCurrentFormId;
extern UINT8 gAdvFromFavorites;
extern UINT8 gAdvFavoritesDepth;
extern UINT8 gAdvNavKind;
extern UINT8 gAdvRestoreFocus;
extern UINT8 gAdvFocusingTab;
// The data of the tab last activated: the focus when the frame is shown again.
extern void* gAdvSavedData;
// A BootFlow page request for setup entry (page-list index), 0 when none.
extern UINT32 gAdvBootFlowPageRequest;
// The FormIds whose trees the frame builds with itself, ended by kAdvPrebuiltEnd.
constexpr UINT16 kAdvPrebuiltEnd = 0xFFFF;
extern const UINT16 gAdvPrebuiltPages[];

// The setup core's calls into the page trees (core/variables/setup_front_end.h) reach the frame
// through this table, which AdvBuildFrame fills: before the first graphical session there is no
// tree to build or show, and the core's calls do nothing.
struct ADV_PAGE_TREE_OPS {
  void (*BuildPageTrees)(UINT32 first, UINT32 end);
  void (*OpenPage)(UINT32 pageNumber);
  void* (*FindTabByPage)(UINTN pageNumber, UINT16 formId, UINT64 hiiHandle);
};
extern ADV_PAGE_TREE_OPS gAdvPageTreeOps;

// Building.
void AdvBuildFrameTree();
// The tab page and rows of every shown page of the page list in [first, end).
void AdvBuildPageRange(UINT32 first, UINT32 end);
void AdvBuildTabStrip();
void AdvAddBackLink(PAGE_NODE* rowList, const SETUP_PAGE* page);
void AdvSetMonitorItemStyle(PAGE_NODE* node, UINT8 kind);

// Finding.
// The tab page of a page number, hidden tabs skipped.
PAGE_NODE* AdvFindTabByPage(UINT16 pageNumber);
PAGE_NODE* AdvFindTabButton(UINT16 formId);
PAGE_NODE* AdvFindRememberedRow(PAGE_NODE* tabPage);

// Navigation. AdvOpenPageNumber shows a page (REF link, back link, tree map, favourites).
void AdvOpenPageNumber(UINT32 pageNumber);
// The tab that shows a page while it is still bound to that form and form set, or null.
void* AdvFindBoundTab(UINTN pageNumber, UINT16 formId, UINT64 hiiHandle);
EFI_STATUS AdvOnTabActivated(void* tabData, void* parameter, UINT32 typeId, UINT32 event);
EFI_STATUS AdvOnBackLink(void* backLinkData, void* parameter, UINT32 typeId, UINT32 event);
void AdvRecordTabPage(UINT16 pageNumber);
void AdvStopTransitions();
void AdvStartTransition();

// The frame's style tables.
extern const STYLE_RECORD kAdvFrameStyle[];
extern const STYLE_RECORD kAdvTabStyle[];
extern const STYLE_RECORD kAdvPageStyle[];
