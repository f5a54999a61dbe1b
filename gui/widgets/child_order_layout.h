// The part that the stack, tree-node and free-placement layouts share: the reference count and
// the order in which the children came, which a container can later impose on its child list
// (after a drag has reordered the focus, for one).
#pragma once

#include <vector>

#include "gui/toolkit/layout.h"

class CChildOrderLayout : public CLayout {
 public:
  // The order grows in steps of this many entries; placing children allocates nothing.
  static constexpr UINT32 kOrderGrowth = 200;

  CChildOrderLayout(const CChildOrderLayout&) = delete;
  CChildOrderLayout& operator=(const CChildOrderLayout&) = delete;

  void AddRef() override { ++referenceCount_; }
  void Release() override;
  // Appends the child to the order (once: a child tracked already keeps its place).
  void TrackChild(CViewElement* child) override;
  // Relinks the view's children in the tracked order. Children that were never tracked keep
  // their relative order behind the tracked ones, so no child is ever lost from the list.
  void ApplyChildOrder(CViewElement* view) override;

  UINT32 TrackedCount() const { return static_cast<UINT32>(order_.size()); }
  UINT32 OrderCapacity() const { return capacity_; }
  CViewElement* TrackedChild(UINT32 index) const { return index < order_.size() ? order_[index] : nullptr; }
  // The index of the child in the order, or -1.
  INT32 IndexOf(const CViewElement* child) const;

 protected:
  // One reference, the creator's; attaching the layout to a view adds the view's.
  CChildOrderLayout();
  ~CChildOrderLayout() override = default;
  // A removed child leaves the order at once: it may already be destroyed.
  void ForgetChild(const CViewElement* child);

 private:
  std::vector<CViewElement*> order_;
  UINT32 capacity_ = kOrderGrowth;
  INT32 referenceCount_ = 1;
};
