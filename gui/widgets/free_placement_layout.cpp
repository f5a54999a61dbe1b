#include "gui/widgets/free_placement_layout.h"

#include <algorithm>
#include <vector>

#include "gui/toolkit/view_element.h"

namespace {

struct BOX {
  INT32 Left;
  INT32 Top;
  INT32 Right;
  INT32 Bottom;

  bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
  // Boxes that only touch, and empty boxes, do not overlap.
  bool Overlaps(const BOX& other) const {
    if (IsEmpty() || other.IsEmpty()) return false;
    return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
  }
};

BOX BoxOf(const CViewElement* view) {
  return {view->GetX(), view->GetY(), view->GetX() + view->GetWidth(), view->GetY() + view->GetHeight()};
}

// The first placed child, in placing order, whose box overlaps the candidate.
const CViewElement* FindOverlap(const std::vector<const CViewElement*>& placed, const BOX& candidate) {
  for (const CViewElement* other : placed) {
    if (BoxOf(other).Overlaps(candidate)) return other;
  }
  return nullptr;
}

// Gaps come from style tables and may be negative, which could send a child back to a spot
// it left; no fit takes more steps than a move past every obstacle on every row.
size_t MaxSteps(const std::vector<const CViewElement*>& placed) { return (placed.size() + 1) * (placed.size() + 1); }

// The children in placing order, the obstacles (excluded from the layout) already placed.
std::vector<const CViewElement*> Obstacles(const CViewElement* view, bool backwards) {
  std::vector<const CViewElement*> placed;
  for (const CViewElement* child = backwards ? view->GetLastChild() : view->GetFirstChild(); child != nullptr;
       child = backwards ? child->GetPrevSibling() : child->GetNextSibling()) {
    if (child->GetExcludeFromLayout()) placed.push_back(child);
  }
  return placed;
}

}  // namespace

void CFreePlacementLayout::Relayout(CViewElement* view) {
  if (view == nullptr) return;
  if (direction_ == PLACEMENT_FROM_BOTTOM_RIGHT)
    PlaceFromBottomRight(view);
  else
    PlaceFromTopLeft(view);
  UpdateExtent(view);
}

void CFreePlacementLayout::PlaceFromTopLeft(CViewElement* view) {
  const INT32 width = view->GetWidth();
  std::vector<const CViewElement*> placed = Obstacles(view, false);
  for (CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetExcludeFromLayout()) continue;
    const INT32 w = child->GetWidth();
    const INT32 h = child->GetHeight();
    INT32 x = startX_;
    INT32 y = startY_;
    // Each step moves right of or below an obstacle, so the walk ends below the lowest one.
    for (size_t step = MaxSteps(placed); step > 0; --step) {
      const CViewElement* other = FindOverlap(placed, {x, y, x + w, y + h});
      if (other == nullptr) break;
      x = other->GetX() + other->GetWidth() + horizontalGap_;
      if (x + w > width) {
        x = startX_;
        y = other->GetY() + other->GetHeight() + verticalGap_;
      }
    }
    child->SetX(x);
    child->SetY(y);
    placed.push_back(child);
  }
}

void CFreePlacementLayout::PlaceFromBottomRight(CViewElement* view) {
  const INT32 width = view->GetWidth();
  const INT32 height = view->GetHeight();
  std::vector<const CViewElement*> placed = Obstacles(view, true);
  for (CViewElement* child = view->GetLastChild(); child != nullptr; child = child->GetPrevSibling()) {
    if (child->GetExcludeFromLayout()) continue;
    const INT32 w = child->GetWidth();
    const INT32 h = child->GetHeight();
    INT32 x = width - kRightMargin - w;
    INT32 y = height - h;
    for (size_t step = MaxSteps(placed); step > 0; --step) {
      const CViewElement* other = FindOverlap(placed, {x, y, x + w, y + h});
      if (other == nullptr) break;
      x = static_cast<INT32>(static_cast<float>(other->GetX()) - static_cast<float>(w) - kLeftwardGap);
      if (x < 0) {
        x = startX_;
        y = other->GetY() + other->GetHeight() + verticalGap_;
      }
    }
    child->SetX(x);
    child->SetY(y);
    placed.push_back(child);
  }
}

void CFreePlacementLayout::UpdateExtent(const CViewElement* view) {
  INT32 top = 0;
  INT32 bottom = 0;
  bool first = true;
  // The walk stops at the first hidden child.
  for (const CViewElement* child = view->GetFirstChild(); child != nullptr && child->GetVisible();
       child = child->GetNextSibling()) {
    top = first ? child->GetY() : std::min(top, child->GetY());
    bottom = first ? child->GetY() + child->GetHeight() : std::max(bottom, child->GetY() + child->GetHeight());
    first = false;
  }
  extent_ = top != bottom ? bottom - top + 2 * startY_ : 0;
}

void CFreePlacementLayout::OnChildAdded(CViewElement* view, CViewElement* child) {
  TrackChild(child);
  Relayout(view);
}

void CFreePlacementLayout::OnChildRemoved(CViewElement* view, const CViewElement* child) {
  ForgetChild(child);
  Relayout(view);
}
