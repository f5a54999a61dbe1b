#include "gui/widgets/ordered_scroll_layout.h"

#include <algorithm>

#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/ui_element.h"

namespace {

using ORDERED_ROUTINE = void (COrderedScrollLayout::*)();

// Runs one routine of the layout when its child moves. It holds the layout, so a listener that
// outlives the container (while its child dies) never runs on freed memory.
class COrderedScrollListener final : public CEventListenerNode {
 public:
  COrderedScrollListener(COrderedScrollLayout* layout, ORDERED_ROUTINE routine) : layout_(layout), routine_(routine) {}

 private:
  void Update() override { (layout_.Get()->*routine_)(); }
  Ref<COrderedScrollLayout> layout_;
  ORDERED_ROUTINE routine_;
};

void Listen(CViewElement* child, COrderedScrollLayout* layout, UINT64 mask, ORDERED_ROUTINE routine) {
  auto* listener = new COrderedScrollListener(layout, routine);
  child->AddListener(listener, mask);
  listener->Release();
}

CViewElement* LastVisibleChild(const CViewElement* view) {
  for (CViewElement* child = view->GetLastChild(); child != nullptr; child = child->GetPrevSibling()) {
    if (child->GetVisible()) return child;
  }
  return nullptr;
}

// Position writes notify the view's listeners even when nothing moves, and the listeners here
// write positions: writing only real changes is what lets the dirty-object list run dry.
void MoveTo(CViewElement* view, UI_POINT point) {
  if (view->GetX() != point.X) view->SetX(point.X);
  if (view->GetY() != point.Y) view->SetY(point.Y);
}

void SetDraggable(CViewElement* child, bool draggable) {
  auto* owner = static_cast<CUiElement*>(child->GetOwner());
  if (owner == nullptr) return;
  owner->DragEnabled = draggable;
  if (owner->GetView() != nullptr)
    owner->GetView()->SetHitTestable(draggable || owner->ResizeEnabled || owner->FlingEnabled);
}

}  // namespace

void COrderedScrollLayout::Release() {
  if (--referenceCount_ == 0) delete this;
}

void COrderedScrollLayout::SetStart(CViewElement* view, INT32 start) const {
  if (Start(view) == start) return;
  if (IsVertical())
    view->SetY(start);
  else
    view->SetX(start);
}

void COrderedScrollLayout::TakeHome(const CViewElement* child) { home_ = target_ = {child->GetX(), child->GetY()}; }

void COrderedScrollLayout::Relayout(CViewElement* view) {
  if (view == nullptr) return;
  INT32 position = margin_;
  INT32 first = 0, last = 0;
  bool any = false;
  for (CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->GetVisible()) continue;
    SetStart(child, position);
    if (!any) first = position;
    any = true;
    last = position + Size(child);
    position = last + gap_;
  }
  extent_ = first == last ? 0 : last + 2 * margin_ - first;
  // The content view is as long as its children; the scroll view scrolls over that length.
  if (Size(view) != extent_) {
    if (IsVertical())
      view->SetHeight(extent_);
    else
      view->SetWidth(extent_);
  }
  // The slots moved with the children: a stale home would read as a drag on the next step.
  if (dragged_ != nullptr && dragged_->GetParent() == view) TakeHome(dragged_);
}

void COrderedScrollLayout::OnChildAdded(CViewElement* view, CViewElement* child) {
  child->SetHitTestable(true);
  child->SetExcludeFromLayout(true);
  SetDraggable(child, true);
  parent_ = view;
  dragged_ = child;
  swapped_ = false;
  Relayout(view);
  Listen(child, this, VIEW_EVENT_X_CHANGED, &COrderedScrollLayout::StepX);
  Listen(child, this, VIEW_EVENT_Y_CHANGED, &COrderedScrollLayout::StepY);
  Listen(child, this, VIEW_EVENT_BROUGHT_TO_FRONT, &COrderedScrollLayout::TrackDraggedChild);
  TakeHome(child);
}

void COrderedScrollLayout::OnChildRemoved(CViewElement* view, const CViewElement* child) {
  if (dragged_ == child) {
    dragged_ = nullptr;
    swapped_ = false;
  }
  Relayout(view);
}

// A press brings the child to the front, which makes it the last one.
void COrderedScrollLayout::TrackDraggedChild() {
  if (parent_ == nullptr) return;
  CViewElement* top = LastVisibleChild(parent_);
  if (top == nullptr || top == dragged_) return;
  dragged_ = top;
  swapped_ = false;
  TakeHome(top);
}

void COrderedScrollLayout::StepX() {
  if (IsVertical())
    KeepOnLine();
  else
    Step();
}

void COrderedScrollLayout::StepY() {
  if (IsVertical())
    Step();
  else
    KeepOnLine();
}

void COrderedScrollLayout::KeepOnLine() {
  CViewElement* d = dragged_;
  if (d == nullptr || d->GetParent() != parent_) return;
  if (IsVertical()) {
    if (d->GetX() != home_.X) d->SetX(home_.X);
  } else if (d->GetY() != home_.Y) {
    d->SetY(home_.Y);
  }
}

// Positions are the content's own, so the clamp holds however far the content is scrolled; the
// far end is that of the laid-out children, which the content view may not have taken yet.
void COrderedScrollLayout::Step() {
  CViewElement* d = dragged_;
  if (d == nullptr || d->GetParent() != parent_ || extent_ < 0) return;
  const INT32 start = Start(d);
  const INT32 size = Size(d);
  const INT32 lowest = margin_;
  const INT32 highest = std::max(lowest, extent_ - margin_ - size);
  if (start < lowest) return SetStart(d, lowest);
  if (start > highest) return SetStart(d, highest);
  CViewElement* neighbour = nullptr;
  if (start >= Home() + size / 2)
    neighbour = ForwardNeighbour(start, size);
  else if (start + size / 2 <= Home())
    neighbour = BackwardNeighbour(start);
  if (neighbour != nullptr) SwapWith(neighbour);
}

// The nearest visible child after the home slot whose middle the dragged end has passed. The
// nearest, not the first in child order: the links keep the order of the last drop while the
// positions change under the drag.
CViewElement* COrderedScrollLayout::ForwardNeighbour(INT32 newStart, INT32 size) const {
  CViewElement* best = nullptr;
  for (CViewElement* n = parent_->GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
    if (n == dragged_ || !n->GetVisible()) continue;
    if (Start(n) > Home() && newStart + size >= Start(n) + Size(n) / 2 && (best == nullptr || Start(n) < Start(best)))
      best = n;
  }
  return best;
}

CViewElement* COrderedScrollLayout::BackwardNeighbour(INT32 newStart) const {
  CViewElement* best = nullptr;
  for (CViewElement* n = parent_->GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
    if (n == dragged_ || !n->GetVisible()) continue;
    if (Start(n) < Home() && Start(n) + Size(n) / 2 >= newStart && (best == nullptr || Start(n) > Start(best)))
      best = n;
  }
  return best;
}

// The dragged child takes the neighbour's slot, which becomes its home; the neighbour takes
// the old home.
void COrderedScrollLayout::SwapWith(CViewElement* other) {
  const UI_POINT oldHome = home_;
  target_ = {other->GetX(), other->GetY()};
  home_ = target_;
  swapped_ = true;
  MoveTo(other, {IsVertical() ? other->GetX() : oldHome.X, IsVertical() ? oldHome.Y : other->GetY()});
  MoveTo(dragged_, target_);
}

std::vector<CViewElement*> COrderedScrollLayout::ChildrenByPosition() const {
  std::vector<CViewElement*> visible, hidden;
  if (parent_ == nullptr) return visible;
  for (CViewElement* child = parent_->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    (child->GetVisible() ? visible : hidden).push_back(child);
  std::stable_sort(visible.begin(), visible.end(),
                   [this](const CViewElement* a, const CViewElement* b) { return Start(a) < Start(b); });
  visible.insert(visible.end(), hidden.begin(), hidden.end());
  return visible;
}

std::vector<CViewElement*> COrderedScrollLayout::Drop() {
  if (parent_ == nullptr) return {};
  if (dragged_ != nullptr && dragged_->GetParent() == parent_) MoveTo(dragged_, swapped_ ? target_ : home_);
  swapped_ = false;
  return ChildrenByPosition();
}
