#include "gui/widgets/flow_layout.h"

#include <algorithm>

#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/ui_element.h"
#include "gui/toolkit/view_element.h"

namespace {

using FLOW_ROUTINE = void (CFlowLayout::*)();

// Runs one routine of the layout when its child moves. It holds the layout, so a listener that
// outlives the container (while its child dies) never runs on freed memory.
class CFlowLayoutListener final : public CEventListenerNode {
 public:
  CFlowLayoutListener(CFlowLayout* layout, FLOW_ROUTINE routine) : layout_(layout), routine_(routine) {}

 private:
  void Update() override { (layout_.Get()->*routine_)(); }
  Ref<CFlowLayout> layout_;
  FLOW_ROUTINE routine_;
};

void Listen(CViewElement* child, CFlowLayout* layout, UINT64 mask, FLOW_ROUTINE routine) {
  auto* listener = new CFlowLayoutListener(layout, routine);
  child->AddListener(listener, mask);
  listener->Release();
}

CViewElement* LastVisibleChild(const CViewElement* view) {
  for (CViewElement* child = view->GetLastChild(); child != nullptr; child = child->GetPrevSibling()) {
    if (child->GetVisible()) return child;
  }
  return nullptr;
}

void MoveTo(CViewElement* view, UI_POINT point) {
  view->SetX(point.X);
  view->SetY(point.Y);
}

}  // namespace

void CFlowLayout::Release() {
  if (--referenceCount_ == 0) delete this;
}

void CFlowLayout::Relayout(CViewElement* view) {
  if (view == nullptr) return;
  INT32 x = leftMargin_;
  INT32 y = topMargin_;
  INT32 rowHeight = 0;
  for (CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->GetVisible()) continue;
    if (x + child->GetWidth() + horizontalGap_ > view->GetWidth()) {
      x = leftMargin_;
      y += rowHeight + verticalGap_;
      rowHeight = 0;
    }
    child->SetX(x);
    child->SetY(y);
    rowHeight = std::max(rowHeight, child->GetHeight());
    x += child->GetWidth() + horizontalGap_;
  }
}

// Children stay excluded from the parent's own layout requests: the flow places them itself,
// and a drag must not make the container rearrange under the pointer.
void CFlowLayout::OnChildAdded(CViewElement* view, CViewElement* child) {
  child->SetHitTestable(true);
  child->SetExcludeFromLayout(true);
  child->SetId(0);
  if (auto* owner = static_cast<CUiElement*>(child->GetOwner())) owner->DragEnabled = true;
  container_ = view;
  Relayout(view);
  dragged_ = child;
  homeUnread_ = true;
  Listen(child, this, VIEW_EVENT_X_CHANGED, &CFlowLayout::KeepInsideHorizontally);
  Listen(child, this, VIEW_EVENT_Y_CHANGED, &CFlowLayout::KeepInsideVertically);
  Listen(child, this, VIEW_EVENT_BROUGHT_TO_FRONT, &CFlowLayout::TrackDraggedChild);
}

void CFlowLayout::OnChildRemoved(CViewElement* view, const CViewElement* child) {
  if (dragged_ == child) {
    dragged_ = nullptr;
    homeUnread_ = true;
  }
  Relayout(view);
}

void CFlowLayout::TrackDraggedChild() {
  if (container_ == nullptr) return;
  CViewElement* top = LastVisibleChild(container_);
  if (top == nullptr) return;
  if (top != dragged_) {
    dragged_ = top;
    homeUnread_ = true;
  } else if (swapped_) {
    swapped_ = false;
    homeUnread_ = true;
  }
  if (homeUnread_) {
    home_ = {top->GetX(), top->GetY()};
    homeUnread_ = false;
  }
}

void CFlowLayout::KeepInsideHorizontally() {
  CViewElement* d = dragged_;
  const CViewElement* b = container_;
  if (d == nullptr || b == nullptr || d->GetParent() != b) return;
  const INT32 left = b->GetX() + leftMargin_;
  const INT32 right = b->GetX() + b->GetWidth() - leftMargin_;
  if (d->GetX() < left) {
    d->SetX(left);
    return;
  }
  if (d->GetX() + d->GetWidth() > right) {
    d->SetX(right - d->GetWidth());
    return;
  }
  const INT32 half = d->GetWidth() / 2;
  if (d->GetX() >= home_.X + half)
    SwapForward(d->GetX() + d->GetWidth());
  else if (d->GetX() + half <= home_.X)
    SwapBackward(d->GetX());
}

void CFlowLayout::KeepInsideVertically() {
  CViewElement* d = dragged_;
  const CViewElement* b = container_;
  if (d == nullptr || b == nullptr || d->GetParent() != b) return;
  const INT32 top = b->GetY() + topMargin_;
  const INT32 bottom = b->GetY() + b->GetHeight() - topMargin_;
  if (d->GetY() < top)
    d->SetY(top);
  else if (d->GetY() + d->GetHeight() > bottom)
    d->SetY(bottom - d->GetHeight());
}

void CFlowLayout::SwapWith(CViewElement* other) {
  swapSlot_ = {other->GetX(), other->GetY()};
  MoveTo(dragged_, swapSlot_);
  MoveTo(other, home_);
  swapped_ = true;
}

// At most one swap per call: the first visible neighbour whose middle the dragged edge passed.
void CFlowLayout::SwapForward(INT32 edge) {
  swapped_ = false;
  for (CViewElement* q = container_->GetFirstChild(); q != nullptr && q != dragged_; q = q->GetNextSibling()) {
    if (q->GetVisible() && q->GetX() > home_.X && edge >= q->GetX() + q->GetWidth() / 2) return SwapWith(q);
  }
}

void CFlowLayout::SwapBackward(INT32 edge) {
  swapped_ = false;
  for (CViewElement* q = container_->GetFirstChild(); q != nullptr && q != dragged_; q = q->GetNextSibling()) {
    if (q->GetVisible() && q->GetX() < home_.X && q->GetX() + q->GetWidth() / 2 >= edge) return SwapWith(q);
  }
}

std::vector<CViewElement*> CFlowLayout::Drop() {
  std::vector<CViewElement*> order;
  if (container_ == nullptr) return order;
  if (dragged_ != nullptr && dragged_->GetParent() == container_) MoveTo(dragged_, swapped_ ? swapSlot_ : home_);
  for (CViewElement* child = container_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetVisible()) order.push_back(child);
  }
  // By x alone; ties keep the child order.
  std::stable_sort(order.begin(), order.end(),
                   [](const CViewElement* a, const CViewElement* b) { return a->GetX() < b->GetX(); });
  return order;
}
