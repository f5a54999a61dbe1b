// A listener that a view notifies when it moves, is resized, is redrawn, is brought to the
// front or asks for a layout. The view only flags the node; the dirty-object list, which every
// node joins when it is made, runs the Update of the flagged nodes once per loop pass.
#pragma once

#include "uefi/base.h"

// The event bits a listener asks for; a node is flagged when its mask and the event share a bit.
enum VIEW_EVENT_MASK : UINT64 {
  VIEW_EVENT_X_CHANGED = 1,
  VIEW_EVENT_Y_CHANGED = 2,
  VIEW_EVENT_WIDTH_CHANGED = 4,
  VIEW_EVENT_HEIGHT_CHANGED = 8,
  VIEW_EVENT_CONTENT_CHANGED = 16,
  VIEW_EVENT_BROUGHT_TO_FRONT = 17,  // sent as one code: content changed | x changed
  VIEW_EVENT_LAYOUT_REQUESTED = 18,  // content changed | y changed
};

class CEventListenerNode {
 public:
  // Joins the dirty-object list at its head.
  CEventListenerNode();
  CEventListenerNode(const CEventListenerNode&) = delete;
  CEventListenerNode& operator=(const CEventListenerNode&) = delete;

  void AddRef() { ++referenceCount_; }
  void Release() {
    if (--referenceCount_ == 0) delete this;
  }
  // Flags the node; the next flush of the list runs its Update.
  void SetDirty();
  bool IsDirty() const { return dirty_; }
  // Runs Update when the node was flagged since the last flush.
  void Flush() {
    if (!dirty_) return;
    dirty_ = false;
    Update();
  }

 protected:
  // Leaves the dirty-object list.
  virtual ~CEventListenerNode();
  virtual void Update() {}

 private:
  friend class CDirtyObjectList;
  INT32 referenceCount_ = 1;
  bool dirty_ = false;
  CEventListenerNode* next_ = nullptr;
  CEventListenerNode* previous_ = nullptr;
};

// Every listener node that exists, and whether any was flagged since the last flush.
class CDirtyObjectList {
 public:
  // Runs the Update of every flagged node; an Update that flags nodes again (itself included)
  // makes another pass, so the list is quiet when this returns.
  void Flush();
  bool HasDirty() const { return anyDirty_; }

 private:
  friend class CEventListenerNode;
  void Link(CEventListenerNode* node);
  void Unlink(CEventListenerNode* node);

  CEventListenerNode* head_ = nullptr;
  bool anyDirty_ = false;
};

CDirtyObjectList& GetDirtyObjectList();
