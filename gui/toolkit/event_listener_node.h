// A listener that a view notifies when it moves, is resized, is redrawn, is brought to the
// front or asks for a layout. The view only flags the node; whoever collects the nodes runs
// their Update later, once per batch of changes.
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
  CEventListenerNode() = default;
  CEventListenerNode(const CEventListenerNode&) = delete;
  CEventListenerNode& operator=(const CEventListenerNode&) = delete;

  void AddRef() { ++referenceCount_; }
  void Release() {
    if (--referenceCount_ == 0) delete this;
  }
  void SetDirty() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }
  // Runs Update when the node was flagged since the last flush.
  void Flush() {
    if (!dirty_) return;
    dirty_ = false;
    Update();
  }

 protected:
  virtual ~CEventListenerNode() = default;
  virtual void Update() {}

 private:
  INT32 referenceCount_ = 1;
  bool dirty_ = false;
};
