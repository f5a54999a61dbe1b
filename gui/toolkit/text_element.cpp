#include "gui/toolkit/text_element.h"

#include "SkBlurMaskFilter.h"
#include "SkCanvas.h"
#include "SkTypeface.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/toolkit/font_table.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"

namespace {

enum : INT32 { kPlaceTop = 0, kPlaceBottomOfCentre = 1, kPlaceBottom = 2 };
enum : INT32 { kPlaceLeft = 0, kPlaceCentred = 1, kPlaceRight = 2 };
enum { kBoxLeft = 0, kBoxTop = 1, kBoxRight = 2, kBoxBottom = 3 };

// Room below the last line that an automatic height leaves.
constexpr float kAutoSizeSlack = 4;
// The shadow sits this much nearer than the margin, and blurs by the same amount.
constexpr INT32 kShadowInset = 2;
constexpr float kCaretHeight = 16;

constexpr INT32 kTooltipInset = 3;
constexpr INT32 kTooltipSize = 100;
constexpr INT32 kTooltipTextWidth = 300;
constexpr float kTooltipFontSize = 12;
constexpr UINT32 kTooltipBackground = 0xFFFFFFFF;
constexpr UINT32 kTooltipForeground = 0xFF000000;

SkTypeface* FontByKey(const EFI_GUID* key) {
  if (gFontTable == nullptr || gFontCount == 0) return nullptr;
  if (key != nullptr) {
    for (UINT16 i = 0; i < gFontCount; ++i) {
      if (gFontTable[i].File == *key) return gFontTable[i].Typeface;
    }
  }
  return gFontTable[0].Typeface;
}

}  // namespace

CTextElement::CTextElement(CViewElement* parent) {
  auto* view = new CViewElement(parent);
  view->SetOwner(this);
  if (parent != nullptr) parent->NotifyLayoutChildAdded(view);
}

CTextElement::~CTextElement() { TextLayoutClear(&Layout); }

UINT8 CTextElement::WrapMode() const {
  if (MultiLine) return WordWrap ? kWrapWords : kWrapChars;
  return WordWrap ? kWrapOneLineWords : kWrapOneLineChars;
}

void CTextElement::PreparePaint(SkPaint* paint) const {
  CViewElement* view = GetView();
  paint->setAntiAlias(true);
  paint->setStyle(SkPaint::kFill_Style);
  paint->setTextEncoding(SkPaint::kUTF16_TextEncoding);
  if (FontSize > 0) paint->setTextSize(static_cast<SkScalar>(FontSize));
  if (SkTypeface* face = FontByKey(FontKey)) paint->setTypeface(sk_ref_sp(face));
  if (view != nullptr) paint->setColor(view->GetForegroundColor());
  if (BlurEnabled && view != nullptr) {
    const auto style = static_cast<SkBlurStyle>(view->GetAuxValue1());
    paint->setMaskFilter(SkBlurMaskFilter::Make(style, SkBlurMaskFilter::ConvertRadiusToSigma(BlurRadius)));
  }
}

void CTextElement::ComputeBox(INT32 viewWidth, INT32 viewHeight, float box[4]) const {
  box[kBoxLeft] = static_cast<float>(InsetX + XShift);
  box[kBoxTop] = static_cast<float>(InsetY);
  box[kBoxRight] = box[kBoxLeft] + static_cast<float>(viewWidth - 2 * InsetX - ExtraRightInset);
  box[kBoxBottom] = box[kBoxTop] + static_cast<float>(viewHeight - 2 * InsetY);
}

void CTextElement::LayOut(const float box[4], const SkPaint* paint) {
  Layout.Left = box[kBoxLeft];
  Layout.Top = box[kBoxTop];
  Layout.Right = box[kBoxRight];
  Layout.Bottom = box[kBoxBottom];
  Layout.LineSpacingFactor = LineSpacingFactor;
  Layout.LineSpacingExtra = LineSpacingExtra;
  Layout.WrapMode = WrapMode();
  TextLayoutSetText(&Layout, Text, TextLength, paint);
}

INT32 CTextElement::MeasuredWidth(const SkPaint& paint) const {
  return TextLayoutMeasure(Layout.DisplayedText, Layout.DisplayedLength, paint);
}

INT32 CTextElement::Padding() const {
  CViewElement* view = GetView();
  return view != nullptr && view->GetAutoSizePadding() ? 2 * Margin : 0;
}

void CTextElement::DrawInto(SkCanvas* canvas, SkPaint* paint, float shift, bool coloured) {
  CViewElement* view = GetView();
  float box[4];
  ComputeBox(view->GetWidth(), view->GetHeight(), box);
  for (float& edge : box) edge += shift;
  LayOut(box, paint);
  // The shadow is one colour: the escapes colour only the text itself.
  if (!coloured) Layout.SourceText = nullptr;

  if (VerticalPlacement == kPlaceTop) {
    Layout.VerticalAlign = kAlignTop;
  } else if (VerticalPlacement == kPlaceBottomOfCentre) {
    // Moving the top down by half the spare room and aligning to the bottom ends the block at
    // the box's bottom edge.
    Layout.VerticalAlign = kAlignBottom;
    Layout.Top += (Layout.Bottom - Layout.Top - TextLayoutHeight(&Layout)) * 0.5f;
  } else if (VerticalPlacement == kPlaceBottom) {
    Layout.Top = Layout.Bottom - TextLayoutHeight(&Layout);
  }
  if (HorizontalPlacement != kPlaceLeft) {
    const float width = static_cast<float>(MeasuredWidth(*paint));
    const float shift = Layout.Right - Layout.Left;
    if (HorizontalPlacement == kPlaceCentred) {
      const INT32 middle = view->GetWidth() / 2;  // whole pixels, so centred text stays sharp
      Layout.Left = static_cast<float>(middle) - width * 0.5f;
    } else if (HorizontalPlacement == kPlaceRight) {
      Layout.Left = static_cast<float>(view->GetWidth()) - width;
    }
    // The box keeps its width, so a text that fit its box still fits after moving.
    Layout.Right = Layout.Left + shift;
  }
  TextBox[kBoxLeft] = Layout.Left;
  TextBox[kBoxTop] = Layout.Top;
  TextBox[kBoxRight] = Layout.Right;
  TextBox[kBoxBottom] = Layout.Bottom;
  Layout.CaretVisible = CaretVisible;
  Layout.CaretIndex = CaretIndex;
  TextLayoutDraw(&Layout, canvas, Layout.DisplayedText, Layout.DisplayedLength, *paint);
}

void CTextElement::Paint(SkCanvas* canvas) {
  CViewElement* view = GetView();
  if (view == nullptr || canvas == nullptr) return;
  Canvas = canvas;
  TextPaint = SkPaint();
  PreparePaint(&TextPaint);

  if (Text == nullptr || TextLength == 0) {
    if (CaretVisible) {
      SkPaint::FontMetrics metrics;
      TextPaint.getFontMetrics(&metrics);
      const auto x = static_cast<float>(InsetX + XShift);
      const float baseline = static_cast<float>(InsetY) - metrics.fAscent;
      canvas->drawLine(x, baseline, x, baseline - kCaretHeight, TextPaint);
    }
    return;
  }

  if (view->GetAutoSizePadding()) {
    const INT32 offset = Margin - kShadowInset;
    SkPaint shadow(TextPaint);
    shadow.setColor(ShadowColour);
    const SkScalar sigma = SkBlurMaskFilter::ConvertRadiusToSigma(static_cast<SkScalar>(offset));
    shadow.setMaskFilter(SkBlurMaskFilter::Make(kNormal_SkBlurStyle, sigma));
    DrawInto(canvas, &shadow, static_cast<float>(offset), false);
  }
  DrawInto(canvas, &TextPaint, 0, true);
}

void CTextElement::SetText(const CHAR16* text, UINT32 length) {
  const UINT32 oldLength = TextLength;
  Text = text;
  TextLength = text != nullptr ? length : 0;
  if (TextLength == 0 && oldLength == 0) return;
  CViewElement* view = GetView();
  if (view == nullptr) return;

  TextPaint = SkPaint();
  PreparePaint(&TextPaint);
  float box[4];
  const INT32 padding = Padding();
  const float insetHeight = static_cast<float>(2 * InsetY) + kAutoSizeSlack;
  if (view->GetAutoSize()) {
    // Sized by the text itself, within the room its parent would give.
    CViewElement* parent = view->GetParent();
    ComputeBox(parent != nullptr ? parent->GetWidth() : view->GetWidth(),
               parent != nullptr ? parent->GetHeight() : view->GetHeight(), box);
    LayOut(box, &TextPaint);
    const auto height = static_cast<INT32>(TextLayoutHeight(&Layout) + insetHeight);
    const INT32 width = 2 * InsetX + MeasuredWidth(TextPaint) - ExtraRightInset;
    view->SetHeight(height + padding);
    view->SetWidth(width + padding);
  } else if (view->GetAutoHeight()) {
    ComputeBox(view->GetWidth(), view->GetHeight(), box);
    LayOut(box, &TextPaint);
    view->SetHeight(static_cast<INT32>(TextLayoutHeight(&Layout) + insetHeight) + padding);
  } else if (view->GetAutoWidth()) {
    LayOut(TextBox, &TextPaint);
    view->SetWidth(2 * InsetX + MeasuredWidth(TextPaint) - ExtraRightInset + padding);
  }
  view->Invalidate();
}

CTooltipBox::CTooltipBox(CViewElement* parent) {
  auto* view = new CViewElement(parent);
  view->SetOwner(this);
  view->SetWidth(kTooltipSize);
  view->SetHeight(kTooltipSize);
  view->SetBackgroundColor(kTooltipBackground);
  view->SetAutoHeight(true);
  view->SetVisible(false);

  TextElement = new CTextElement(view);
  TextElement->Release();  // the view tree keeps it
  CViewElement* textView = TextElement->GetView();
  TextElement->FontSize = static_cast<INT32>(gUiScaleY * kTooltipFontSize);
  TextElement->VerticalPlacement = 1;
  textView->SetForegroundColor(kTooltipForeground);
  textView->SetAutoHeight(true);
  textView->SetWidth(kTooltipTextWidth);
  textView->SetX(kTooltipInset);
  textView->SetY(kTooltipInset);
}

CTooltipBox::~CTooltipBox() { FreePool(TooltipText); }

void CTooltipBox::SetText(const CHAR16* text) {
  CHAR16* copy = text != nullptr ? WideStrDup(text) : nullptr;
  if (text != nullptr && copy == nullptr) return;
  // The element still points at the old copy until it is given the new one.
  TextElement->SetText(copy, copy != nullptr ? static_cast<UINT32>(WideStrLen(copy)) : 0);
  FreePool(TooltipText);
  TooltipText = copy;
  CViewElement* textView = TextElement->GetView();
  GetView()->SetWidth(textView->GetWidth() + 2 * kTooltipInset);
  GetView()->SetHeight(textView->GetHeight() + 2 * kTooltipInset);
  textView->Invalidate();
}

void CTooltipBox::OnXChanged() {
  if (TextElement != nullptr) TextElement->GetView()->SetX(kTooltipInset);
}

void CTooltipBox::OnYChanged() {
  if (TextElement != nullptr) TextElement->GetView()->SetY(kTooltipInset);
}

void CTooltipBox::OnWidthChanged() {
  if (TextElement != nullptr) TextElement->GetView()->SetWidth(GetView()->GetWidth() - 2 * kTooltipInset);
}
