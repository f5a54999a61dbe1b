// Places the header label and the child nodes of a tree node one under the other, indented by
// the arrow zone plus the indent, and measures the height they need.
#pragma once

#include "gui/widgets/child_order_layout.h"

class CTreeNodeLayout final : public CChildOrderLayout {
 public:
  // The arrow zone at the left of every node's box.
  static constexpr INT32 kArrowZone = 20;

  static CTreeNodeLayout* Create() { return new CTreeNodeLayout(); }

  void Relayout(CViewElement* view) override;
  void OnChildAdded(CViewElement* view, CViewElement* child) override;
  void OnChildRemoved(CViewElement* view, const CViewElement* child) override;
  void SetParam1(INT32 value) override { indent_ = value; }
  void SetParam2(INT32 value) override { startOffset_ = value; }
  void SetParam3(INT32 value) override { spacing_ = value; }
  void SetParam4(INT32 value) override { rowGap_ = value; }

  // The height the visible children need; -1 before the first layout.
  INT32 Extent() const { return extent_; }
  INT32 Indent() const { return indent_; }
  INT32 RowGap() const { return rowGap_; }
  // Children are counted as they are tracked, so the count and the order never drift apart.
  INT32 ChildCount() const { return static_cast<INT32>(TrackedCount()); }
  INT32 FocusedChildIndex() const { return focusedChildIndex_; }
  void SetFocusedChildIndex(INT32 index) { focusedChildIndex_ = index; }

 private:
  CTreeNodeLayout() = default;

  INT32 indent_ = 0;
  INT32 startOffset_ = 0;
  INT32 spacing_ = 0;  // kept for the owner; rows are separated by the row gap
  INT32 rowGap_ = 0;
  INT32 extent_ = -1;
  INT32 focusedChildIndex_ = -1;
};
