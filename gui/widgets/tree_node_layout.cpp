#include "gui/widgets/tree_node_layout.h"

#include <algorithm>

#include "gui/toolkit/view_element.h"

void CTreeNodeLayout::Relayout(CViewElement* view) {
  if (view == nullptr) return;
  INT32 y = startOffset_;
  for (CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->GetVisible()) continue;
    child->SetX(indent_ + kArrowZone);
    child->SetY(y);
    y += child->GetHeight() + rowGap_;
  }
  // The span from the highest top to the lowest bottom, with the start offset above and below.
  const CViewElement* first = view->GetFirstChild();
  const bool firstShown = first != nullptr && first->GetVisible();
  INT32 top = firstShown ? first->GetY() : 0;
  INT32 bottom = firstShown ? first->GetY() + first->GetHeight() : 0;
  for (const CViewElement* child = first; child != nullptr; child = child->GetNextSibling()) {
    if (!child->GetVisible()) continue;
    top = std::min(top, child->GetY());
    bottom = std::max(bottom, child->GetY() + child->GetHeight());
  }
  extent_ = top != bottom ? bottom - top + 2 * startOffset_ : 0;
}

void CTreeNodeLayout::OnChildAdded(CViewElement* view, CViewElement* child) {
  TrackChild(child);
  Relayout(view);
}

void CTreeNodeLayout::OnChildRemoved(CViewElement* view, const CViewElement* child) {
  const INT32 index = IndexOf(child);
  ForgetChild(child);
  if (index >= 0 && focusedChildIndex_ >= index)
    focusedChildIndex_ = focusedChildIndex_ == index ? -1 : focusedChildIndex_ - 1;
  Relayout(view);
}
