#include "gui/pages/common/page_template.h"

#include <vector>

#include "core/support/pool.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/page_services.h"

namespace {

// One node with its own descriptor and item record, or null when the pool is short.
PAGE_NODE* NewItemNode(const PAGE_ITEM_TEMPLATE& record, UINT32 typeId) {
  PoolPtr<PAGE_NODE> node(PageNodeNew());
  PoolPtr<UI_ITEM_DESC> descriptor(static_cast<UI_ITEM_DESC*>(PoolAllocZeroed(sizeof(UI_ITEM_DESC))));
  PoolPtr<UI_ITEM_RECORD> item(static_cast<UI_ITEM_RECORD*>(PoolAllocZeroed(sizeof(UI_ITEM_RECORD))));
  if (!node || !descriptor || !item) return nullptr;

  item->Head = record.StringId;
  item->Activate = reinterpret_cast<UI_ITEM_CALLBACK>(record.Handler);
  if (typeId == 0 && record.StringId != 0 && record.Handler == 0) typeId = kItemStaticText;

  descriptor->Kind = UI_DESC_ITEM;
  descriptor->TypeId = typeId;
  descriptor->Record = item.Release();

  node->Data = descriptor.Release();
  node->ValueType = record.ValueType;
  node->WidgetType = record.WidgetType;
  node->CallbackFlag = record.Handler != 0 ? 1 : 0;
  node->NodeId = record.ObjectId;
  node->ObjectId = record.ItemId;
  node->DirtyLevel = DIRTY_VALUES;
  return node.Release();
}

void FreeItemNode(PAGE_NODE* node) {
  if (UI_ITEM_DESC* descriptor = PageItemDescriptor(node)) {
    FreePool(descriptor->Record);
    FreePool(descriptor);
  }
  FreePropertyList(&node->Attributes);
  FreePool(node);
}

struct ITEM_LINK {
  UINT32 ItemId;
  PAGE_NODE* Node;
};

PAGE_NODE* FindLinked(const std::vector<ITEM_LINK>& links, UINT32 itemId) {
  for (const ITEM_LINK& link : links) {
    if (link.ItemId == itemId) return link.Node;
  }
  return nullptr;
}

// Whether following parent item ids from record i arrives at the root within the table's length.
bool ReachesRoot(const std::vector<ITEM_LINK>& links, const PAGE_ITEM_TEMPLATE* records, UINTN i,
                 const PAGE_NODE* root) {
  for (UINTN steps = 0; steps <= links.size(); ++steps) {
    PAGE_NODE* parent = FindLinked(links, records[i].ParentItemId);
    if (parent == nullptr) return false;
    if (parent == root) return true;
    UINTN next = 0;
    while (links[next].Node != parent) ++next;
    i = next;
  }
  return false;
}

bool IsRoot(const PAGE_ITEM_TEMPLATE& record, const PAGE_NODE* node, UINT32 rootTypeId) {
  return record.ParentItemId == 0 && PageItemDescriptor(node)->TypeId == rootTypeId;
}

}  // namespace

UI_ITEM_DESC* PageItemDescriptor(const PAGE_NODE* node) {
  if (node == nullptr || PageNodeDataKind(node) != UI_DESC_ITEM) return nullptr;
  return static_cast<UI_ITEM_DESC*>(node->Data);
}

UI_ITEM_RECORD* PageItemRecord(const PAGE_NODE* node) {
  UI_ITEM_DESC* descriptor = PageItemDescriptor(node);
  return descriptor != nullptr ? static_cast<UI_ITEM_RECORD*>(descriptor->Record) : nullptr;
}

PAGE_NODE* PageNodeFindByItemId(PAGE_NODE* tree, UINT32 itemId) {
  PAGE_NODE* found = nullptr;
  PageNodeForEachPreOrder(tree, [&](PAGE_NODE* node) {
    if (found == nullptr && node->ObjectId == itemId) found = node;
  });
  return found;
}

PAGE_NODE* PageBuildFromTemplate(const PAGE_TEMPLATE_BUILD& page) {
  if (page.Records == nullptr || page.Count == 0) return nullptr;

  // Every record's node first, in table order; a record the pool has no room for is left out.
  std::vector<ITEM_LINK> links;
  links.reserve(page.Count);
  PAGE_NODE* root = nullptr;
  for (UINT32 i = 0; i < page.Count; ++i) {
    const PAGE_ITEM_TEMPLATE& record = page.Records[i];
    const UINT32 typeId = page.ItemTypeId != nullptr ? page.ItemTypeId(record.ItemId) : 0;
    PAGE_NODE* node = NewItemNode(record, typeId);
    if (node == nullptr) break;
    if (root == nullptr && IsRoot(record, node, page.RootTypeId)) root = node;
    links.push_back({record.ItemId, node});
  }
  if (root == nullptr) {
    for (const ITEM_LINK& link : links) FreeItemNode(link.Node);
    return nullptr;
  }

  // Then the links: template order is child order. A node whose line of parents does not reach
  // the root (a parent missing from the table, or a loop) is dropped.
  for (UINTN i = 0; i < links.size(); ++i) {
    if (links[i].Node == root) continue;
    if (!ReachesRoot(links, page.Records, i, root)) continue;
    PageNodeAppendChild(FindLinked(links, page.Records[i].ParentItemId), links[i].Node);
  }
  for (const ITEM_LINK& link : links) {
    if (link.Node != root && link.Node->Parent == nullptr) FreeItemNode(link.Node);
  }
  if (page.Style != nullptr) PageNodeApplyStyleTable(root, page.Style);
  return root;
}

void PageTemplateTreeFree(PAGE_NODE* tree) {
  if (tree == nullptr) return;
  for (PAGE_NODE* child = tree->FirstChild; child != nullptr;) {
    PAGE_NODE* next = child->Next;
    PageTemplateTreeFree(child);
    child = next;
  }
  FreeItemNode(tree);
}

// Every page tree owns the descriptors and records of its nodes, whichever builder made them.
void PageTreeFree(PAGE_NODE* tree) {
  if (tree == nullptr) return;
  // The widgets point at the descriptors: they go first.
  PageNodeDestroyWidgets(tree);
  PageNodeForEachPreOrder(tree, [](PAGE_NODE* node) {
    if (UI_ITEM_DESC* descriptor = PageItemDescriptor(node)) {
      FreePool(descriptor->Record);
      FreePool(descriptor);
      node->Data = nullptr;
    } else if (PageNodeDataKind(node) == UI_DESC_CONTROL) {
      auto* descriptor = static_cast<UI_CONTROL_DESC*>(node->Data);
      // A panel's descriptor goes with its node.
      if (descriptor == nullptr || descriptor->TypeId == UI_TYPE_PANEL) return;
      UiFreeControlDescriptor(descriptor);
      node->Data = nullptr;
    }
  });
  PageNodeFreeTree(tree);
}
