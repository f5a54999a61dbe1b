/*
 * Draws a small graph as one polyline, taken either from a fan curve or from a row of samples.
 * Attributes copy the profile set and the mode record into the control and size the sample buffer.
 * LinePoints turns the source chosen by the mode into points, and Paint strokes them, after
 * filling the area below a history with a clipped picture.
 */
#include "gui/widgets/fan_profile_preview.h"

#include <cstring>

#include "SkBitmap.h"
#include "SkCanvas.h"
#include "SkPaint.h"
#include "SkPath.h"
#include "SkRect.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/view_element.h"

namespace {

constexpr float kLineWidth = 1.0f;

template <typename T>
void CopyPointed(const ATTRIBUTE_RECORD& attribute, T* out) {
  // The attribute's value is an address. The record behind it is copied, so later changes there
  // don't show until the attribute is applied again; a null address keeps the present contents.
  const auto* source = reinterpret_cast<const T*>(attribute.ValueAs<UINTN>());
  if (source != nullptr) std::memcpy(out, source, sizeof(T));
}

SkPoint Point(INT32 x, INT32 y) { return SkPoint::Make(static_cast<SkScalar>(x), static_cast<SkScalar>(y)); }

}  // namespace

CFanProfilePreview::CFanProfilePreview(CViewElement* parent) : CControl(parent) {}

void CFanProfilePreview::SetState(INT32 state) {
  CControl::SetState(state);
  GetView()->SetVisible(state != CONTROL_HIDDEN);
}

void CFanProfilePreview::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* a = list; a != nullptr; a = a->Next) {
    switch (a->Id) {
      // One slot more than the width, all zero: a width of 100 gives 101 samples, of which 100 are
      // drawn. Applying the width again clears the history.
      case ATTR_WIDTH: Samples.assign(static_cast<size_t>(a->ValueAs<UINT32>()) + 1, 0); break;
      case ATTR_PREVIEW_PROFILE_SET: CopyPointed(*a, &ProfileSet); break;
      case ATTR_PREVIEW_OFFSET_X: offsetX_ = a->ValueAs<INT32>(); break;
      case ATTR_PREVIEW_OFFSET_Y: offsetY_ = a->ValueAs<INT32>(); break;
      case ATTR_PREVIEW_MODE: CopyPointed(*a, &mode_); break;
      case ATTR_PREVIEW_LINE_COLOR: lineColor_ = a->ValueAs<UINT32>(); break;
      default: break;
    }
  }
  GetView()->SetImageVisible(true);
}

// A sample equal to the range lies on the top edge, 0 on the bottom one.
INT32 CFanProfilePreview::HistoryY(UINT16 sample) const {
  const INT32 height = GetView()->GetHeight();
  // Integer arithmetic: at height 50 and range 200, a sample of 100 gives y 25. A sample above the
  // range gives a negative y, over the top edge. LinePoints rules out a zero range before calling
  // this.
  return height - height * sample / mode_.Range;
}

std::vector<SkPoint> CFanProfilePreview::LinePoints() const {
  std::vector<SkPoint> points;
  const INT32 width = GetView()->GetWidth();
  const INT32 height = GetView()->GetHeight();
  if (IsHistory()) {
    // The last sample slot is the owner's room to shift in a new one; it is not drawn.
    if (mode_.Range == 0 || Samples.size() < 2) return points;
    for (size_t i = 0; i + 1 < Samples.size(); ++i)
      points.push_back(Point(static_cast<INT32>(i), HistoryY(Samples[i])));
    return points;
  }
  UINT32 index = 0;
  if (!FanCurveOfProfile(ProfileSet.ProfileKind, &index)) return points;
  // Works on a copy, so flattening the start of the manual curve leaves ProfileSet as its owner
  // wrote it.
  FAN_CURVE curve = ProfileSet.Curves[index];
  // The manual curve starts flat: its first duty is its second.
  if (index == FAN_CURVE_MANUAL) curve.Duty[0] = curve.Duty[1];
  // Two points rise at the left inset, five follow the curve and one runs level to the right
  // inset, which makes the eight of kCurvePoints. The duties are already y positions, so they are
  // only shifted.
  points.push_back(Point(offsetX_, height - offsetY_));
  points.push_back(Point(offsetX_, offsetY_ + curve.Duty[0]));
  for (UINT32 i = 0; i < kFanCurvePoints; ++i)
    points.push_back(Point(curve.Temperature[i] + offsetX_, curve.Duty[i] + offsetY_));
  points.push_back(Point(width - offsetX_, offsetY_ + curve.Duty[kFanCurvePoints - 1]));
  return points;
}

void CFanProfilePreview::Paint(SkCanvas* canvas) {
  CUiElement::Paint(canvas);
  if (canvas == nullptr) return;
  const std::vector<SkPoint> points = LinePoints();
  if (points.size() < 2) return;
  const INT32 width = GetView()->GetWidth();
  const INT32 height = GetView()->GetHeight();
  if (IsHistory()) {
    // The area under the samples shows the picture, stretched over the whole graph.
    SkPath area;
    // The path starts on the bottom edge and drops back to it under the last sample, so closing it
    // runs along the bottom.
    area.moveTo(Point(0, height));
    for (const SkPoint& p : points) area.lineTo(p);
    area.lineTo(points.back().x(), static_cast<SkScalar>(height));
    area.close();
    if (const SkBitmap* picture = GetImageCache()->GetByResource(ImageReference(0).Guid, kAreaImage)) {
      // Saving and restoring limits the clip to the picture; otherwise it would also cut the line
      // stroked afterwards.
      canvas->save();
      canvas->clipPath(area, SkRegion::kIntersect_Op, true);
      canvas->drawBitmapRect(*picture, SkRect::MakeIWH(picture->width(), picture->height()),
                             SkRect::MakeIWH(width, height), nullptr);
      canvas->restore();
    }
  }
  SkPaint line;
  line.setAntiAlias(true);
  line.setStyle(SkPaint::kStroke_Style);
  line.setStrokeWidth(kLineWidth);
  line.setColor(IsHistory() ? kHistoryLineColor : lineColor_);
  canvas->drawPoints(SkCanvas::kPolygon_PointMode, points.size(), points.data(), line);
}
