// Lays children out in one row or column and lets the user put them in a new order by dragging
// one over its neighbours: the dragged child stays on its line and inside the margins, and
// swaps places with the nearest neighbour whose middle it passed by half its own size.
//
// The layout keeps no table of its children: a page may show any number of entries, so every
// pass walks the live child list.
#pragma once

#include <vector>

#include "gui/toolkit/layout.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/page_container.h"

enum ORDERED_AXIS : INT32 {
  ORDERED_HORIZONTAL = 0,  // children side by side, by x
  ORDERED_VERTICAL = 1,    // children stacked, by y
};

class COrderedScrollLayout final : public CLayout {
 public:
  static COrderedScrollLayout* Create() { return new COrderedScrollLayout(); }
  COrderedScrollLayout(const COrderedScrollLayout&) = delete;
  COrderedScrollLayout& operator=(const COrderedScrollLayout&) = delete;

  void Relayout(CViewElement* view) override;
  void OnChildAdded(CViewElement* view, CViewElement* child) override;
  void OnChildRemoved(CViewElement* view, const CViewElement* child) override;
  void AddRef() override { ++referenceCount_; }
  void Release() override;
  void SetParam5(INT32 value) override { axis_ = value == ORDERED_VERTICAL ? ORDERED_VERTICAL : ORDERED_HORIZONTAL; }
  void SetParam6(INT32 value) override { margin_ = value; }
  void SetParam7(INT32 value) override { gap_ = value; }

  // What the listeners on every child run when the dirty-object list is flushed. Each one
  // writes a position only when it differs, so a pass that changes nothing flags nothing.
  void TrackDraggedChild();
  void StepX();
  void StepY();
  // Puts the dragged child into its slot and returns the children in their order on screen:
  // the visible ones by position (ties keep the child order), then the hidden ones.
  std::vector<CViewElement*> Drop();
  std::vector<CViewElement*> ChildrenByPosition() const;

  bool IsVertical() const { return axis_ == ORDERED_VERTICAL; }
  // The length of the children along the axis with the margins; -1 before the first pass.
  INT32 ContentExtent() const { return extent_; }
  CViewElement* GetDraggedChild() const { return dragged_; }
  bool GetSwapped() const { return swapped_; }

 private:
  COrderedScrollLayout() = default;
  ~COrderedScrollLayout() = default;
  INT32 Start(const CViewElement* view) const { return IsVertical() ? view->GetY() : view->GetX(); }
  INT32 Size(const CViewElement* view) const { return IsVertical() ? view->GetHeight() : view->GetWidth(); }
  INT32 Home() const { return IsVertical() ? home_.Y : home_.X; }
  void SetStart(CViewElement* view, INT32 start) const;
  void KeepOnLine();
  void Step();
  CViewElement* ForwardNeighbour(INT32 newStart, INT32 size) const;
  CViewElement* BackwardNeighbour(INT32 newStart) const;
  void SwapWith(CViewElement* other);
  void TakeHome(const CViewElement* child);

  CViewElement* dragged_ = nullptr;  // not counted: forgotten when it leaves
  CViewElement* parent_ = nullptr;   // the content view that owns the layout
  UI_POINT home_ = {0, 0};
  UI_POINT target_ = {0, 0};
  bool swapped_ = false;
  INT32 axis_ = ORDERED_VERTICAL;
  INT32 margin_ = 0;
  INT32 gap_ = 0;
  INT32 extent_ = -1;
  INT32 referenceCount_ = 1;
};
