/*
 * Holds a fan curve in shape while one of its points is dragged, and converts plot pixels to
 * degrees and percent. Each child added to the plot gets one listener for x changes and one for y
 * changes, and both call back into the layout. The handlers take the container's last child as the
 * dragged point, correct its position, and for y also push its neighbours. They finish by
 * invalidating the chart and placing the tooltip beside the pointer.
 */
#include "gui/widgets/fan_curve_layout.h"

#include <algorithm>
#include <cmath>

#include "core/support/format.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_element.h"
#include "gui/widgets/control_looks.h"

namespace {

constexpr float kPlotWidth = 495.0f;
constexpr float kPlotHeight = 246.0f;
constexpr float kDegrees = 100.0f;
constexpr INT32 kNoTemperature = -1;
// Space that must remain to the right of and below the pointer for the tooltip to be placed at
// all.
constexpr INT32 kTooltipRoomX = 115, kTooltipRoomY = 57;
constexpr INT32 kTooltipDrop = 32;
constexpr INT32 kTooltipWidth = 140, kTooltipHeight = 25;
constexpr UINTN kTooltipChars = 100;

using FAN_ROUTINE = void (CFanCurveLayout::*)();

// Runs one routine of the layout when its point moves; it holds the layout.
class CFanPointListener final : public CEventListenerNode {
 public:
  CFanPointListener(CFanCurveLayout* layout, FAN_ROUTINE routine) : layout_(layout), routine_(routine) {}

 private:
  void Update() override { (layout_.Get()->*routine_)(); }
  Ref<CFanCurveLayout> layout_;
  FAN_ROUTINE routine_;
};

void Listen(CViewElement* point, CFanCurveLayout* layout, UINT64 mask, FAN_ROUTINE routine) {
  auto* listener = new CFanPointListener(layout, routine);
  point->AddListener(listener, mask);
  // Drops the creating reference, so the point's view alone decides how long the listener lives.
  listener->Release();
}

// A coordinate already in place is not written, so a correction that has settled causes no further
// change event.
void SetXIfDifferent(CViewElement* view, INT32 x) {
  if (view->GetX() != x) view->SetX(x);
}
void SetYIfDifferent(CViewElement* view, INT32 y) {
  if (view->GetY() != y) view->SetY(y);
}

// The plot's own rounding: half up, then toward zero, in single precision.
INT32 RoundHalfUp(float value) { return static_cast<INT32>(std::trunc(value + 0.5f)); }

}  // namespace

// One degree is 4.95 pixels, so several x values share a temperature: 50 degrees gives 247.5,
// rounded to x 248, and 248 gives 50.1, rounded back to 50.
INT32 FanTemperatureOfX(INT32 x) { return RoundHalfUp(static_cast<float>(x) * kDegrees / kPlotWidth); }
INT32 FanXOfTemperature(INT32 temperature) {
  return RoundHalfUp(static_cast<float>(temperature) * kPlotWidth / kDegrees);
}
// y grows downward while duty grows upward: y 0 is 100 percent, 123 is 50 and 246 is 0.
INT32 FanDutyPercentOfY(INT32 y) { return RoundHalfUp((kPlotHeight - static_cast<float>(y)) * 100 / kPlotHeight); }

void CFanCurveLayout::Release() {
  if (--referenceCount_ == 0) delete this;
}

// The order of adding is the order along the curve, because points_ is later read by index as left
// to right.
void CFanCurveLayout::OnChildAdded(CViewElement* view, CViewElement* child) {
  child->SetHitTestable(true);
  child->SetExcludeFromLayout(true);
  child->SetId(0);
  if (auto* owner = static_cast<CUiElement*>(child->GetOwner())) owner->DragEnabled = true;
  container_ = view;
  Listen(child, this, VIEW_EVENT_X_CHANGED, &CFanCurveLayout::OnPointMovedX);
  Listen(child, this, VIEW_EVENT_Y_CHANGED, &CFanCurveLayout::OnPointMovedY);
  if (points_.size() < kCapacity) points_.push_back(child);
  child->SetVisible(false);
}

void CFanCurveLayout::OnChildRemoved(CViewElement* view, const CViewElement* child) {
  (void)view;
  std::erase(points_, child);
}

// The index comes from points_, whose order stays fixed while a drag reorders the container's
// children. A hidden or untracked last child counts as no drag.
bool CFanCurveLayout::DraggedPoint(CViewElement** point, INT32* index) const {
  if (!dragEnabled_ || container_ == nullptr) return false;
  CViewElement* last = container_->GetLastChild();
  const auto found = std::find(points_.begin(), points_.end(), last);
  if (last == nullptr || found == points_.end() || !last->GetVisible()) return false;
  *point = last;
  *index = static_cast<INT32>(found - points_.begin());
  return true;
}

// Temperatures: at least 5 degrees from each neighbour, inside the two end points.
void CFanCurveLayout::OnPointMovedX() {
  if (!dragEnabled_ || container_ == nullptr) return;
  CViewElement* d = nullptr;
  INT32 i = 0;
  // Only the three inner points of a full curve are held in temperature; index 0 and 4 serve as
  // their limits.
  if (DraggedPoint(&d, &i) && i >= 1 && i <= 3 && points_.size() == 5) {
    const CViewElement* left = points_[i - 1];
    const CViewElement* right = points_[i + 1];
    // The first matching case wins. With points 20 pixels wide and a left neighbour at x 149 (30
    // degrees), the neighbour's right edge at 169 is 34 degrees, so anything under 35 is too
    // close. A point dragged to x 160 (32 degrees) is then put at 35 degrees, x 173.
    INT32 wanted = kNoTemperature;
    if (i == 1 && d->GetX() < left->GetX())
      wanted = FanTemperatureOfX(left->GetX());
    else if (i > 1 && FanTemperatureOfX(d->GetX()) < FanTemperatureOfX(left->GetX() + left->GetWidth()) + 1)
      wanted = FanTemperatureOfX(left->GetX()) + kMinimumGap;
    else if (i < 3 && FanTemperatureOfX(d->GetX() + d->GetWidth()) + 1 > FanTemperatureOfX(right->GetX()))
      wanted = FanTemperatureOfX(right->GetX()) - kMinimumGap;
    else if (i == 3 && d->GetX() > right->GetX())
      wanted = FanTemperatureOfX(right->GetX());
    if (wanted != kNoTemperature) SetXIfDifferent(d, FanXOfTemperature(wanted));
  }
  Repaint();
  if (d != nullptr) ShowTooltip(d);
}

// Duties: inside the plot, never below the points before nor above the points after.
void CFanCurveLayout::OnPointMovedY() {
  if (!dragEnabled_ || container_ == nullptr) return;
  CViewElement* d = nullptr;
  INT32 i = 0;
  if (!DraggedPoint(&d, &i)) return Repaint();
  // The y of a point is its top edge, so the lowest place leaves its whole height inside the plot.
  const INT32 lowest = container_->GetHeight() - d->GetHeight();
  if (d->GetY() > lowest)
    SetYIfDifferent(d, lowest);
  else if (d->GetY() < 0)
    SetYIfDifferent(d, 0);
  const auto count = static_cast<INT32>(points_.size());
  if (i > 0) {
    const CViewElement* first = points_.front();
    // The pushing loops stop at a hidden point, so a hidden end point cannot give way; the dragged
    // point stops at its height instead. With a hidden first point at y 200, a drag to 220 ends at
    // 200.
    if (!first->GetVisible() && first->GetY() < d->GetY()) SetYIfDifferent(d, first->GetY());
    LowerDutiesBefore(i, d->GetY());
  }
  if (i + 1 < count) {
    const CViewElement* last = points_.back();
    if (!last->GetVisible() && last->GetY() > d->GetY()) SetYIfDifferent(d, last->GetY());
    RaiseDutiesAfter(i + 1, d->GetY());
  }
  Repaint();
  ShowTooltip(d);
}

void CFanCurveLayout::LowerDutiesBefore(INT32 index, INT32 y) {
  // A larger y is a lower duty. If the dragged point goes down to 150 and the one before it stands
  // at 120, that one is moved to 150 too.
  for (INT32 k = index - 1; k >= 0 && points_[k]->GetVisible(); --k) {
    if (points_[k]->GetY() < y) points_[k]->SetY(y);
  }
}

void CFanCurveLayout::RaiseDutiesAfter(INT32 index, INT32 y) {
  for (INT32 k = index; k < static_cast<INT32>(points_.size()) && points_[k]->GetVisible(); ++k) {
    if (points_[k]->GetY() > y) points_[k]->SetY(y);
  }
}

void CFanCurveLayout::Repaint() const {
  if (container_ == nullptr) return;
  // The curve is painted by the control that owns the plot, so that view is invalidated and not
  // the plot itself.
  if (CViewElement* chart = NearestOwnedAncestor(container_)) chart->Invalidate();
}

// Beside the pointer while a point is dragged, unless the box would run off the screen.
void CFanCurveLayout::ShowTooltip(const CViewElement* point) const {
  const auto* owner = static_cast<const CUiElement*>(point->GetOwner());
  if (owner == nullptr) return;
  DRAG_STATE drag = {};
  owner->GetDragState(&drag);
  if (!drag.Active) return;
  const CInputManager& input = GetInputManager();
  const CViewElement* root = GetRenderManager().GetRootView();
  CViewElement* box = GetRenderManager().GetTooltipView();
  const INT32 px = input.PointerX(), py = input.PointerY();
  // On a root 1024 pixels wide the tooltip is last placed at pointer x 908; from 909 on the method
  // returns and leaves the box as it was.
  if (root == nullptr || box == nullptr || px + kTooltipRoomX >= root->GetWidth() ||
      py + kTooltipRoomY >= root->GetHeight())
    return;
  box->SetX(px);
  box->SetY(py + kTooltipDrop);
  box->SetWidth(kTooltipWidth);
  box->SetHeight(kTooltipHeight);
  box->SetVisible(true);
  box->BringToFront();
  CHAR16 text[kTooltipChars];
  WideFormat(text, kTooltipChars, u"Temperature: %d\u00B0C\nFan Power Duty: %d%%", FanTemperatureOfX(point->GetX()),
             FanDutyPercentOfY(point->GetY()));
  // The render manager's tooltip view is the view of the front end's tooltip box.
  if (auto* tooltip = static_cast<CTooltipBox*>(box->GetOwner())) tooltip->SetText(text);
}
