// A read-only dial: ticks and numbers on an arc from a start angle to an end angle, two needle
// images turned to the bound value over the fixed range 0 to 900, and the value as text.
#pragma once

#include <vector>

#include "gui/toolkit/control.h"
#include "gui/toolkit/ref.h"
#include "gui/toolkit/text_element.h"

// The attributes that the dial reads after the control base.
enum VALUE_SCALE_ATTRIBUTE : UINT32 {
  ATTR_SCALE_TRACK_IMAGE = 514,
  ATTR_SCALE_NEEDLE_IMAGE = 515,
  ATTR_SCALE_SECOND_NEEDLE_IMAGE = 516,
  ATTR_SCALE_START_ANGLE = 517,
  ATTR_SCALE_END_ANGLE = 518,
  ATTR_SCALE_TRACK_GUID = 559,  // 560, 561: the needles'
  ATTR_SCALE_TRACK_ID = 562,    // 563, 564: the needles'
};

// One tick of the arc: its angle from the start, and for a major tick the number beside it
// (kNoLabel where none is drawn; 0 is drawn as nothing).
struct SCALE_TICK {
  float Offset;
  bool Major;
  INT32 Label;
};
constexpr INT32 kNoLabel = -1;

class CValueScale : public CControl {
 public:
  static constexpr float kFullScale = 900.0f;
  static constexpr float kMajorStep = 30.0f;  // degrees
  static constexpr float kMinorStep = 6.0f;
  static constexpr float kTickCircle = 0.8f;  // of the view's height: where the ticks end outside
  static constexpr INT32 kMajorTickWidth = 3, kMajorTickLength = 8;
  static constexpr INT32 kMinorTickWidth = 2, kMinorTickLength = 5;
  static constexpr INT32 kLabelSize = 10;
  static constexpr INT32 kLabelDrop = 20;  // label baseline below a major tick's inner end
  static constexpr UINT32 kMajorTickColor = 0xFFD06515;
  static constexpr UINT32 kMinorTickColor = 0xFF404040;
  static constexpr UINT32 kLabelColor = 0xFF404040;
  static constexpr UINT32 kValueColor = 0xFF404040;
  static constexpr INT32 kNeedlePivot = 100;  // the needle images turn about this point
  static constexpr float kValueLabelPlace = 0.57f;

  explicit CValueScale(CViewElement* parent);

  void Paint(SkCanvas* canvas) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  void SetValueDescriptor(void* descriptor) override;
  CViewElement* GetClientContainer() override { return GetView(); }

  // The needle angle of a value: the start angle at 0, the end angle at the full scale, plus
  // the quarter turn that puts 0 degrees at the top.
  INT32 NeedleAngle(UINT16 value) const;
  // The ticks from the start angle to the end angle; none when the arc runs backwards.
  std::vector<SCALE_TICK> Ticks() const;
  CViewElement* GetNeedle() const { return needle_; }
  CViewElement* GetSecondNeedle() const { return secondNeedle_; }
  const CTextElement* GetValueLabel() const { return valueLabel_.Get(); }
  INT32 StartAngle() const { return startAngle_; }
  INT32 EndAngle() const { return endAngle_; }

 protected:
  ~CValueScale() override;

 private:
  void DrawTicks(SkCanvas* canvas) const;
  void DrawLabel(SkCanvas* canvas, INT32 value, float baseline) const;
  void ShowValue(UINT16 value);

  CViewElement* needle_ = nullptr;
  CViewElement* secondNeedle_ = nullptr;
  Ref<CTextElement> valueLabel_;  // held past its view, which may die first
  CHAR16* valueText_ = nullptr;
  INT32 startAngle_ = 0;
  INT32 endAngle_ = 0;
  UINT8 displayFormat_ = 0;
};
