#include "gui/widgets/child_order_layout.h"

#include <algorithm>

#include "gui/toolkit/view_element.h"

CChildOrderLayout::CChildOrderLayout() { order_.reserve(kOrderGrowth); }

void CChildOrderLayout::Release() {
  if (--referenceCount_ == 0) delete this;
}

void CChildOrderLayout::TrackChild(CViewElement* child) {
  if (child == nullptr || IndexOf(child) >= 0) return;
  if (order_.size() == capacity_) {
    capacity_ += kOrderGrowth;
    order_.reserve(capacity_);
  }
  order_.push_back(child);
}

INT32 CChildOrderLayout::IndexOf(const CViewElement* child) const {
  const auto found = std::find(order_.begin(), order_.end(), child);
  return found == order_.end() ? -1 : static_cast<INT32>(found - order_.begin());
}

void CChildOrderLayout::ForgetChild(const CViewElement* child) {
  const auto found = std::find(order_.begin(), order_.end(), child);
  if (found != order_.end()) order_.erase(found);
}

void CChildOrderLayout::ApplyChildOrder(CViewElement* view) {
  if (view == nullptr || order_.empty()) return;
  std::vector<CViewElement*> children;
  children.reserve(order_.size());
  for (CViewElement* child : order_) {
    if (child->GetParent() == view) children.push_back(child);
  }
  for (CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (IndexOf(child) < 0) children.push_back(child);
  }
  CViewElement* previous = nullptr;
  for (CViewElement* child : children) {
    child->SetPrevSibling(previous);
    child->SetNextSibling(nullptr);
    if (previous != nullptr) previous->SetNextSibling(child);
    previous = child;
  }
  view->SetFirstChild(children.empty() ? nullptr : children.front());
  view->SetLastChild(previous);
  Relayout(view);
}
