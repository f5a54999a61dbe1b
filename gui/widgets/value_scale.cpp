#include "gui/widgets/value_scale.h"

#include <cstring>
#include <utility>

#include "SkCanvas.h"
#include "SkPaint.h"
#include "SkTypeface.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/font_table.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"

namespace {

constexpr UINT32 kNeedleCount = 2;
constexpr CHAR16 kZeroText[] = u"0";
constexpr INT32 kValueLabelSize = 18;

// The display base that a signed range descriptor carries, by the kind it was bound with.
bool SignedRangeBase(const void* descriptor, UINT32 kind, UINT8* base) {
  switch (kind) {
    case VALUE_DESC_I8: *base = static_cast<const VALUE_DESC_RANGE8*>(descriptor)->Base; return true;
    case VALUE_DESC_I16: *base = static_cast<const VALUE_DESC_RANGE16*>(descriptor)->Base; return true;
    case VALUE_DESC_I32: *base = static_cast<const VALUE_DESC_RANGE32*>(descriptor)->Base; return true;
    case VALUE_DESC_I64: *base = static_cast<const VALUE_DESC_RANGE64*>(descriptor)->Base; return true;
    default: return false;
  }
}

void RotateAbout(SkCanvas* canvas, float degrees, float x, float y) {
  canvas->translate(x, y);
  canvas->rotate(degrees);
  canvas->translate(-x, -y);
}

bool IsSignedType(UINT32 type) { return type >= VALUE_I8 && type <= VALUE_I64; }

// Integer halves: the centre lies on a whole pixel.
INT32 HalfOf(INT32 length) { return length / 2; }

}  // namespace

CValueScale::CValueScale(CViewElement* parent) : CControl(parent) {
  needle_ = new CViewElement(GetClientView());
  secondNeedle_ = new CViewElement(GetClientView());
  auto* label = new CTextElement(GetClientView());
  valueLabel_ = Ref<CTextElement>(label);
  label->Release();
  label->GetView()->SetAutoSize(true);
  label->GetView()->SetForegroundColor(kValueColor);
  valueLabel_->FontSize = kValueLabelSize;
  valueLabel_->HorizontalPlacement = 1;
  valueLabel_->SetText(kZeroText, 1);
}

CValueScale::~CValueScale() {
  // The label must never show a freed text.
  if (valueLabel_->GetView() != nullptr) valueLabel_->SetText(kZeroText, 1);
  FreePool(valueText_);
}

void CValueScale::OnWidthChanged() {
  CControl::OnWidthChanged();
  const INT32 width = GetClientView()->GetWidth();
  for (CViewElement* needle : {needle_, secondNeedle_}) {
    needle->SetWidth(width);
    needle->SetPivotX(kNeedlePivot);
  }
  valueLabel_->GetView()->SetX(static_cast<INT32>(static_cast<float>(width) * kValueLabelPlace));
}

void CValueScale::OnHeightChanged() {
  CControl::OnHeightChanged();
  const INT32 height = GetClientView()->GetHeight();
  for (CViewElement* needle : {needle_, secondNeedle_}) {
    needle->SetHeight(height);
    needle->SetPivotY(kNeedlePivot);
  }
  valueLabel_->GetView()->SetY(static_cast<INT32>(static_cast<float>(height) * kValueLabelPlace));
}

void CValueScale::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  CViewElement* const targets[] = {GetView(), needle_, secondNeedle_};
  for (const ATTRIBUTE_RECORD* a = list; a != nullptr; a = a->Next) {
    if (a->Id >= ATTR_SCALE_TRACK_IMAGE && a->Id < ATTR_SCALE_TRACK_IMAGE + 3) {
      CViewElement* target = targets[a->Id - ATTR_SCALE_TRACK_IMAGE];
      target->SetImageVisible(true);
      target->SetImageFromCache(reinterpret_cast<const EFI_GUID*>(a->Value()), 0);
    } else if (a->Id == ATTR_SCALE_START_ANGLE) {
      startAngle_ = a->ValueAs<INT32>();
    } else if (a->Id == ATTR_SCALE_END_ANGLE) {
      endAngle_ = a->ValueAs<INT32>();
    }
  }
  // An image by resource needs both its file and its id.
  for (UINT32 i = 0; i < 3; ++i) {
    const ATTRIBUTE_RECORD* guid = FindAttribute(list, ATTR_SCALE_TRACK_GUID + i);
    const ATTRIBUTE_RECORD* id = FindAttribute(list, ATTR_SCALE_TRACK_ID + i);
    if (guid == nullptr || id == nullptr || id->ValueAs<UINT16>() == 0) continue;
    targets[i]->SetImageVisible(true);
    targets[i]->SetImageFromCache(reinterpret_cast<const EFI_GUID*>(guid->Value()), id->ValueAs<UINT16>());
  }
}

void CValueScale::SetValueDescriptor(void* descriptor) {
  CControl::SetValueDescriptor(descriptor);
  UINT8 base = 0;
  if (descriptor != nullptr && IsSignedType(GetValueType()) && SignedRangeBase(descriptor, GetValueKind(), &base))
    displayFormat_ = base;
}

// Single precision for the product, double for the rest, as the dial's artwork was drawn.
INT32 CValueScale::NeedleAngle(UINT16 value) const {
  const float span = static_cast<float>(endAngle_ - startAngle_) * static_cast<float>(value);
  const double angle = static_cast<double>(span) / kFullScale + (startAngle_ + 90);
  return static_cast<INT32>(static_cast<float>(angle));
}

void CValueScale::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  UINT16 v = 0;
  if (value != nullptr) std::memcpy(&v, value, length < sizeof(v) ? length : sizeof(v));
  const INT32 angle = NeedleAngle(v);
  needle_->SetRotation(angle);
  secondNeedle_->SetRotation(angle);
  ShowValue(v);
}

// The label points at the text, so it gets the new text before the old one is freed.
void CValueScale::ShowValue(UINT16 value) {
  const UINT32 word = value;
  CHAR16* text = nullptr;
  BoundValueToText(&word, &text, GetValueType(), displayFormat_);
  if (text != nullptr) LabelTakeText(valueLabel_.Get(), &valueText_, text);
}

void CValueScale::Paint(SkCanvas* canvas) {
  CUiElement::Paint(canvas);
  DrawTicks(canvas);
}

std::vector<SCALE_TICK> CValueScale::Ticks() const {
  std::vector<SCALE_TICK> ticks;
  const float start = static_cast<float>(startAngle_);
  const float end = static_cast<float>(endAngle_);
  if (end < start) return ticks;
  const double labelStep = end > start ? kFullScale * kMajorStep / static_cast<double>(end - start) : 0;
  double labelValue = 0;
  // On a full circle the last tick falls on the first, which already has its number.
  const bool fullCircle = end - start == 360.0f;
  for (float a = start; a <= end; a += kMinorStep) {
    const float offset = a - start;
    const bool major = static_cast<float>(static_cast<INT32>(offset / kMajorStep)) * kMajorStep == offset;
    INT32 label = kNoLabel;
    if (major && !(a == end && fullCircle)) {
      label = static_cast<INT32>(labelValue);
      labelValue += labelStep;
    }
    ticks.push_back({offset, major, label});
  }
  return ticks;
}

// Everything is drawn along the vertical axis of a canvas turned to each tick, so the ticks
// point at the centre and the numbers turn with them.
void CValueScale::DrawTicks(SkCanvas* canvas) const {
  const CViewElement* view = GetView();
  const float width = static_cast<float>(view->GetWidth());
  // The whole-pixel centre of the view.
  const float cx = static_cast<float>(HalfOf(view->GetWidth()));
  const float cy = static_cast<float>(HalfOf(view->GetHeight()));
  const float outer = (1.0f - kTickCircle) / 2 * static_cast<float>(view->GetHeight());
  canvas->save();
  RotateAbout(canvas, 90, cx, cy);
  RotateAbout(canvas, static_cast<float>(startAngle_), cx, cy);
  SkPaint paint;
  paint.setAntiAlias(true);
  for (const SCALE_TICK& tick : Ticks()) {
    const INT32 length = tick.Major ? kMajorTickLength : kMinorTickLength;
    paint.setStrokeWidth(static_cast<float>(tick.Major ? kMajorTickWidth : kMinorTickWidth));
    paint.setColor(tick.Major ? kMajorTickColor : kMinorTickColor);
    canvas->drawLine(width / 2, outer, width / 2, outer + static_cast<float>(length), paint);
    if (tick.Label != kNoLabel)
      DrawLabel(canvas, tick.Label, outer + static_cast<float>(kMajorTickLength + kLabelDrop));
    RotateAbout(canvas, kMinorStep, cx, cy);
  }
  canvas->restore();
}

// The number without leading zeros; 0 is drawn as nothing, which leaves the start of the
// scale clean.
void CValueScale::DrawLabel(SkCanvas* canvas, INT32 value, float baseline) const {
  char digits[12] = {};
  UINT32 count = 0;
  for (auto n = static_cast<UINT32>(value); n != 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
  if (count == 0) return;
  for (UINT32 i = 0; i < count / 2; ++i) std::swap(digits[i], digits[count - 1 - i]);
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setColor(kLabelColor);
  paint.setTextSize(static_cast<float>(kLabelSize));
  if (gFontCount > 0 && gFontTable[0].Typeface != nullptr) paint.setTypeface(sk_ref_sp(gFontTable[0].Typeface));
  const UINT32 x = (static_cast<UINT32>(GetView()->GetWidth()) - kLabelSize * count / 2) / 2;
  canvas->drawText(digits, count, static_cast<float>(x), baseline, paint);
}
