#include "gui/toolkit/event_listener_node.h"

CDirtyObjectList& GetDirtyObjectList() {
  // Never destroyed: nodes may outlive the driver's other statics.
  static CDirtyObjectList* list = new CDirtyObjectList();
  return *list;
}

CEventListenerNode::CEventListenerNode() { GetDirtyObjectList().Link(this); }

CEventListenerNode::~CEventListenerNode() { GetDirtyObjectList().Unlink(this); }

void CEventListenerNode::SetDirty() {
  dirty_ = true;
  GetDirtyObjectList().anyDirty_ = true;
}

void CDirtyObjectList::Link(CEventListenerNode* node) {
  node->previous_ = nullptr;
  node->next_ = head_;
  if (head_ != nullptr) head_->previous_ = node;
  head_ = node;
}

void CDirtyObjectList::Unlink(CEventListenerNode* node) {
  if (node->previous_ != nullptr)
    node->previous_->next_ = node->next_;
  else if (head_ == node)
    head_ = node->next_;
  if (node->next_ != nullptr) node->next_->previous_ = node->previous_;
  node->next_ = node->previous_ = nullptr;
}

void CDirtyObjectList::Flush() {
  while (anyDirty_) {
    anyDirty_ = false;
    for (CEventListenerNode* node = head_; node != nullptr;) {
      if (!node->dirty_) {
        node = node->next_;
        continue;
      }
      // An Update may release its own node or others; the node is held until its next is read,
      // and nodes that an Update removes have already left the list.
      node->AddRef();
      node->Flush();
      CEventListenerNode* next = node->next_;
      node->Release();
      node = next;
    }
  }
}
