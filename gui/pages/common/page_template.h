// The one builder of every static page: it turns a page's template table into a page-node tree.
//
// Each record becomes one node with a front-end item descriptor and an item record of its own;
// the record's object id becomes the node id (its style group and search key) and its item id the
// node's item id. A node hangs under the node whose item id is its record's parent item id, in
// table order. The page says which descriptor type id each item gets; a record with a string and
// no handler of its own shows that string as static text.
#pragma once

#include "gui/toolkit/page_node.h"
#include "gui/toolkit/page_services.h"

// A descriptor type id of the driver's own string named by the record's head.
constexpr UINT32 kItemStaticText = 0x10013;

// A template handler, as the table stores it.
inline UINT64 TemplateHandler(UI_ITEM_CALLBACK callback) { return reinterpret_cast<UINT64>(callback); }

struct PAGE_TEMPLATE_BUILD {
  PAGE_ITEM_TEMPLATE* Records;
  UINT32 Count;  // records before the terminating one
  // The type id of the root record; a record with no parent and this type id is the root.
  UINT32 RootTypeId;
  // The page's type id of an item, 0 when the page gives none.
  UINT32 (*ItemTypeId)(UINT32 itemId);
  const STYLE_RECORD* Style;
};

// The tree of the template, dressed by its style table; null when the root could not be made.
// When the pool runs dry part way, the tree keeps the nodes that were linked.
PAGE_NODE* PageBuildFromTemplate(const PAGE_TEMPLATE_BUILD& page);

// The item descriptor and the item record of a node made by the builder (null for other nodes).
UI_ITEM_DESC* PageItemDescriptor(const PAGE_NODE* node);
UI_ITEM_RECORD* PageItemRecord(const PAGE_NODE* node);
// The first node of the tree (itself included) with that item id.
PAGE_NODE* PageNodeFindByItemId(PAGE_NODE* tree, UINT32 itemId);

// Frees a tree that the builder made, with the descriptors and records that its nodes own.
void PageTemplateTreeFree(PAGE_NODE* tree);
