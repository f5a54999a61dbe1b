// The page object tree. Every page of the graphical front end is a tree of PAGE_NODEs: each
// names the widget class that shows it, the data it shows and the style attributes that dress
// it. This module turns nodes into widgets, pushes attributes and values into them, refreshes
// them by dirty level, shows a tree on screen, and holds the small tree utilities.
//
// Ownership: a node's widget is a plain pointer; the view tree owns the widgets. A WIDGET_VIEW
// node owns its bare view (it has no parent to keep it). Trees are pool blocks that their
// builders keep and free with PageNodeFreeTree.
#pragma once

#include <type_traits>

#include "core/variables/setup_front_end.h"  // gUiCurrentPage, the page number shown
#include "gui/toolkit/control.h"
#include "gui/toolkit/style_table.h"
#include "gui/toolkit/widget_factory.h"
#include "uefi/hii/package.h"

// Descriptor kinds: the first UINT32 of every node descriptor.
enum UI_DESC_KIND : UINT32 {
  UI_DESC_CONTROL = 0x1000,  // something of the setup core: UI_CONTROL_DESC
  UI_DESC_ITEM = 0x1001,     // an item of a front-end page: UI_ITEM_DESC
  UI_DESC_STRINGS = 0x1002,  // a record of the driver's own string ids
};

// Type ids of UI_CONTROL_DESC.
enum UI_CONTROL_DESC_TYPE : UINT32 {
  UI_TYPE_PROMPT = 0x10000,
  UI_TYPE_HELP = 0x10001,
  UI_TYPE_VALUE = 0x10002,
  UI_TYPE_SPECIAL_ENTRY = 0x10005,
  UI_TYPE_PANEL = 0x10010,
  UI_TYPE_PANEL_HEADER = 0x10011,
  UI_TYPE_CONTROL_ROW = 0x10012,
  UI_TYPE_PLAIN_ITEM = 0x40001,
};

// Item type ids of front-end items that are never focusable.
constexpr UINT32 kUiItemUnfocusableA = 0x10017;
constexpr UINT32 kUiItemUnfocusableB = 0x10026;

// The options of a one-of, loaded from the setup core.
struct UI_OPTION_ENTRY {
  UINT16 StringId;
  UINT64 Value;
};
struct UI_OPTION_LIST {
  UINT16 Count;
  UI_OPTION_ENTRY* Entries;
  EFI_HII_HANDLE HiiHandle;
};

using UI_ROW_CALLBACK = void (*)(void* descriptor, void* parameter, UINT32 size, UINT32 event);

// Describes something of the setup core: a control's prompt, help or value, a row, a panel.
struct UI_CONTROL_DESC {
  UINT32 Kind;  // UI_DESC_CONTROL
  UINT32 TypeId;
  UI_OPTION_LIST* Options;  // of a one-of
  // The SETUP_CONTROL; for a special list entry a record whose second pointer is the control;
  // for a tab page its SETUP_PAGE.
  void* Target;
  UINT8 State;        // CONTROL_STATE
  CHAR16* Text;       // the current text, a pool copy
  UINT32 TextLength;  // in bytes
  UINT8 RefreshCountdown;
  UINT8 RefreshReload;
  UI_ROW_CALLBACK RowCallback;
  UINT16 PageNumber;  // of a tab page
  UINT16 FormId;
  UINT32 RememberedKeys[2];
};

// Describes an item of a front-end page; the record's callbacks belong to its page builder.
struct UI_ITEM_DESC {
  UINT32 Kind;  // UI_DESC_ITEM
  UINT32 TypeId;
  void* Record;
};

enum DIRTY_LEVEL : UINT8 {
  DIRTY_CLEAN = 0,
  DIRTY_STATE = 1,
  DIRTY_TEXT = 2,  // text and state
  DIRTY_VALUES = 4,
  DIRTY_REBUILD = 8,
};

struct PAGE_NODE {
  void* Data;              // the descriptor; NoBindingData() when the node has none
  UINT32 ValueType;        // VALUE_TYPE; 0 binds no text
  UINT32 ValueKind;        // of the value descriptor; 0 none
  UINT32 WidgetType;       // WIDGET_TYPE
  CControl* Widget;        // null until made, and for WIDGET_VIEW nodes
  CViewElement* BareView;  // the owned view of a WIDGET_VIEW node
  ATTRIBUTE_RECORD* Attributes;
  UINT8 DirtyLevel;
  UINT8 CallbackFlag;  // the widget reports its events to UiOnPageEvent
  UINT32 NodeId;       // style group key and the id PageNodeFindById looks for
  UINT32 ObjectId;     // the template's item id
  PAGE_NODE* Parent;
  PAGE_NODE* FirstChild;
  PAGE_NODE* Next;
  PAGE_NODE* Previous;
};

// Front-end navigation state.
extern PAGE_NODE* gUiCurrentFrame;
extern PAGE_NODE* gUiCurrentTab;
extern void* gUiCurrentItem;
extern PAGE_NODE* gUiLastShownTree;
extern void* gUiLastShownData;
extern UINT8 gUiPageIsNew;
extern UINT8 gUiRebuildRequest;
extern void* gUiRebuildFocusItem;

// The descriptor kind of a node's data, or 0 when it has none.
UINT32 PageNodeDataKind(const PAGE_NODE* node);
// The view that shows the node: its widget's, or its bare view.
CViewElement* PageNodeView(const PAGE_NODE* node);

// A zero-filled node, or null when the pool has no room.
PAGE_NODE* PageNodeNew();
// Links child last under parent and returns the former last child (null when there was none).
PAGE_NODE* PageNodeAppendChild(PAGE_NODE* parent, PAGE_NODE* child);
void PageNodeRemoveChild(PAGE_NODE* parent, PAGE_NODE* child);
// The first descendant (pre-order, tree itself not compared) with the node id.
PAGE_NODE* PageNodeFindById(PAGE_NODE* tree, UINT32 id);
// Tree and its descendants, pre-order: the first node whose data is data.
PAGE_NODE* PageNodeFindByData(void* data, PAGE_NODE* tree);

// Creates the missing widgets of the tree.
void PageNodeCreateWidgets(PAGE_NODE* tree);
enum PAGE_NODE_PASS : UINT32 { PASS_ATTRIBUTES = 1, PASS_VALUES = 2 };
void PageNodeApplyPass(PAGE_NODE* tree, UINT32 pass);
void PageNodeApplyAttributes(PAGE_NODE* node);
void PageNodeApplyValues(PAGE_NODE* node);
void PageNodeApplyText(PAGE_NODE* node);
void PageNodeApplyFocusable(PAGE_NODE* node);
void PageNodeApplyState(PAGE_NODE* node);
// Acts on the dirty levels of the subtree and clears them.
void PageNodeRefresh(PAGE_NODE* tree);
// Detaches the subtree's widgets from the view tree and clears the widget fields.
void PageNodeDestroyWidgets(PAGE_NODE* tree);
// Shows the tree on the page root view, giving the focus to the node of focusItemData.
void UiShowPage(PAGE_NODE* tree, void* focusItemData);
// Frees the tree: children, panel descriptors, attribute lists, nodes.
void PageNodeFreeTree(PAGE_NODE* tree);

// One record of a page template table; a table ends at the first record with item id 0.
struct PAGE_ITEM_TEMPLATE {
  UINT64 Handler;
  UINT32 StringId;
  UINT32 ValueType;
  UINT32 WidgetType;
  UINT32 ParentItemId;
  UINT32 ItemId;
  UINT32 ObjectId;
};
static_assert(sizeof(PAGE_ITEM_TEMPLATE) == 32);
static_assert(offsetof(PAGE_ITEM_TEMPLATE, ItemId) == 24);

// Removes every record with a listed item id in place. count holds the table's capacity on
// entry and the records up to and with the terminating one on return.
EFI_STATUS PageTemplateRemoveItems(PAGE_ITEM_TEMPLATE* items, UINT32* count, const UINT32* ids, UINT32 idCount);

// Calls visit with the node and every descendant, pre-order. The walk reads each node's links
// after the visit, so a visit may change the node's own fields but not unlink it.
template <typename Visit>
void PageNodeForEachPreOrder(PAGE_NODE* tree, Visit visit) {
  if (tree == nullptr) return;
  visit(tree);
  for (PAGE_NODE* child = tree->FirstChild; child != nullptr; child = child->Next)
    PageNodeForEachPreOrder(child, visit);
}
