// A scrolling row or column of entries that the user puts in a new order by dragging one over
// its neighbours. On the drop the entries take the order they show, the focus order follows,
// and the page gets their keys (the view ids) in that order. The keys walk the focus along the
// entries, scrolling the hidden ones into view.
//
// Views: the control's own view, its client view, the scroll viewport, the content view (which
// the factory puts the entries into) and the entries.
#pragma once

#include <cstddef>
#include <vector>

#include "gui/toolkit/control.h"

class CScrollView;
class COrderedScrollLayout;

extern const UI_CLASS_DESCRIPTOR kOrderedScrollContainerClass;

// The value a page binds to the container: the keys of its first Count entries, in child order.
struct ORDERED_LIST_VALUE {
  UINT8 Count;
  UINT8 Reserved;
  UINT16 Keys[1];  // Count of them
};
static_assert(offsetof(ORDERED_LIST_VALUE, Keys) == 2);

class COrderedScrollContainer : public CControl {
 public:
  explicit COrderedScrollContainer(CViewElement* parent);

  // The drop: the dragged entry snaps into its slot and the order is published.
  void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  CViewElement* GetClientContainer() override { return content_; }

  // Lays the entries out again and scrolls back to the start.
  void ScrollToOrigin();

  COrderedScrollLayout* GetLayout() const { return layout_; }
  CScrollView* GetScrollView() const { return scroll_; }
  CViewElement* GetContentView() const { return content_; }
  // The keys last reported, one per entry.
  const std::vector<UINT16>& Keys() const { return keys_; }

 protected:
  ~COrderedScrollContainer() override = default;

 private:
  bool IsVertical() const;
  UINT32 ActionOf(UINT32 code) const;
  CViewElement* EntryOf(CViewElement* view) const;
  bool MoveBack();
  bool MoveForward();
  void MoveToEnd(bool last);
  bool InSightFromStart(const CViewElement* view) const;
  bool InSightFromEnd(const CViewElement* view) const;
  INT32 StepMargin() const;
  void Reveal(CViewElement* view, UINT32 edge);
  void PublishOrder(const std::vector<CViewElement*>& order);
  void RecordFocusPath();

  CScrollView* scroll_ = nullptr;  // owned by its viewport
  CViewElement* content_ = nullptr;
  COrderedScrollLayout* layout_ = nullptr;  // owned by the content view
  INT32 appliedExtent_ = -1;
  std::vector<UINT16> keys_;
};
