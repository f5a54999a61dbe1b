// Fills rows from left to right and wraps to the next row; the children can be dragged with the
// pointer. A dragged child stays inside the container, swaps places with a neighbour it passes
// by half its width, and snaps into its slot when released.
#pragma once

#include <vector>

#include "gui/toolkit/layout.h"
#include "gui/widgets/page_container.h"

class CFlowLayout final : public CLayout {
 public:
  static CFlowLayout* Create() { return new CFlowLayout(); }
  CFlowLayout(const CFlowLayout&) = delete;
  CFlowLayout& operator=(const CFlowLayout&) = delete;

  void Relayout(CViewElement* view) override;
  void OnChildAdded(CViewElement* view, CViewElement* child) override;
  void OnChildRemoved(CViewElement* view, const CViewElement* child) override;
  void AddRef() override { ++referenceCount_; }
  void Release() override;
  void SetParam1(INT32 value) override { leftMargin_ = value; }
  void SetParam2(INT32 value) override { topMargin_ = value; }
  void SetParam3(INT32 value) override { horizontalGap_ = value; }
  void SetParam4(INT32 value) override { verticalGap_ = value; }

  // The routines that the listeners on every child run when the dirty-object list is flushed.
  void TrackDraggedChild();
  void KeepInsideHorizontally();
  void KeepInsideVertically();
  // Puts the dragged child into its slot and returns the visible children ordered by x.
  std::vector<CViewElement*> Drop();

  CViewElement* GetDraggedChild() const { return dragged_; }
  UI_POINT GetHomeSlot() const { return home_; }
  bool GetSwapped() const { return swapped_; }

 private:
  CFlowLayout() = default;
  ~CFlowLayout() = default;
  void SwapForward(INT32 edge);
  void SwapBackward(INT32 edge);
  void SwapWith(CViewElement* other);

  CViewElement* dragged_ = nullptr;    // not counted: forgotten when it leaves
  CViewElement* container_ = nullptr;  // the view that owns the layout
  UI_POINT home_ = {0, 0};
  UI_POINT swapSlot_ = {0, 0};
  bool homeUnread_ = true;
  bool swapped_ = false;
  INT32 leftMargin_ = 0;
  INT32 topMargin_ = 0;
  INT32 horizontalGap_ = 0;
  INT32 verticalGap_ = 0;
  INT32 referenceCount_ = 1;
};
