#include "gui/widgets/separator_line.h"

#include "SkCanvas.h"
#include "SkGradientShader.h"
#include "SkPaint.h"
#include "gui/toolkit/view_element.h"

namespace {

constexpr SkColor kTransparentBlack = 0x00000000;

INT32 HalfOf(INT32 length) { return length / 2; }

// The two-colour radial fade of the fading styles; null when the radius leaves nothing to fade.
sk_sp<SkShader> MakeFade(SkScalar centreX, SkScalar centreY, SkScalar radius, SkColor inner, SkColor outer) {
  if (!(radius > 0)) return nullptr;
  const SkColor colors[] = {inner, outer};
  return SkGradientShader::MakeRadial(SkPoint::Make(centreX, centreY), radius, colors, nullptr, 2,
                                      SkShader::kClamp_TileMode);
}

}  // namespace

CSeparatorLine::CSeparatorLine(CViewElement* parent, INT32 style, bool vertical) : style_(style), vertical_(vertical) {
  auto* view = new CViewElement(parent);
  view->SetOwner(this);
  view->SetDrawsContent(true);
  if (parent != nullptr) parent->NotifyLayoutChildAdded(view);
}

void CSeparatorLine::DrawCentredLine(SkCanvas* canvas, SkPaint paint) const {
  const INT32 width = GetView()->GetWidth();
  const INT32 height = GetView()->GetHeight();
  // Whole-pixel middles, as the line's box is laid out.
  const auto middleX = static_cast<SkScalar>(HalfOf(width));
  const auto middleY = static_cast<SkScalar>(HalfOf(height));
  paint.setStyle(SkPaint::kStroke_Style);
  if (vertical_) {
    paint.setStrokeWidth(static_cast<SkScalar>(width));
    canvas->drawLine(middleX, 0, middleX, static_cast<SkScalar>(height), paint);
  } else {
    paint.setStrokeWidth(static_cast<SkScalar>(height));
    canvas->drawLine(0, middleY, static_cast<SkScalar>(width), middleY, paint);
  }
}

void CSeparatorLine::Paint(SkCanvas* canvas) {
  const CViewElement* view = GetView();
  if (canvas == nullptr || view == nullptr) return;
  const INT32 width = view->GetWidth();
  const INT32 height = view->GetHeight();
  const SkColor colour = view->GetForegroundColor();
  SkPaint paint;
  paint.setAntiAlias(false);
  paint.setColor(colour);
  const auto w = static_cast<SkScalar>(width);
  const auto h = static_cast<SkScalar>(height);
  const auto middleX = static_cast<SkScalar>(HalfOf(width));
  const auto middleY = static_cast<SkScalar>(HalfOf(height));
  switch (style_) {
    case SEPARATOR_EDGE_HAIRLINE:
      paint.setStyle(SkPaint::kStroke_Style);
      paint.setStrokeWidth(0);
      if (vertical_)
        canvas->drawLine(w - 1, 0, w - 1, h, paint);
      else
        canvas->drawLine(0, h - 1, w, h - 1, paint);
      return;
    case SEPARATOR_SOLID: DrawCentredLine(canvas, paint); return;
    case SEPARATOR_FADE_TO_START:
      paint.setShader(MakeFade(w, middleY, w, colour, kTransparentBlack));
      DrawCentredLine(canvas, paint);
      return;
    case SEPARATOR_FADE_TO_END:
      paint.setShader(MakeFade(0, middleY, w, colour, SkColorSetA(colour, 0)));
      DrawCentredLine(canvas, paint);
      return;
    case SEPARATOR_FADE_TO_BOTH_ENDS:
      paint.setShader(MakeFade(middleX, middleY, middleX, colour, kTransparentBlack));
      DrawCentredLine(canvas, paint);
      return;
    default: return;
  }
}
