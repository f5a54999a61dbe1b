// The object that draws one text in its own view (labels, values, titles, editor lines), and
// the tooltip box built on it.
//
// The element measures the text to size its view, breaks it into lines, places it by its
// horizontal and vertical placement, colours parts of it through escapes (see text_layout.h),
// and can draw a blurred shadow and a caret. The text's colour is the view's foreground colour.
#pragma once

#include "SkPaint.h"
#include "gui/toolkit/text_layout.h"
#include "gui/toolkit/ui_object.h"

class CTextElement : public CUiObject {
 public:
  // Creates the view in parent and lets the parent's layout know.
  explicit CTextElement(CViewElement* parent);

  // Keeps the caller's text (not copied: it must outlive its showing) and sizes the view by
  // its AutoSize, AutoHeight or AutoWidth setting.
  void SetText(const CHAR16* text, UINT32 length);
  void Paint(SkCanvas* canvas) override;

  // The wrap mode that multi-line and word wrap select.
  UINT8 WrapMode() const;
  // The paint of the text as Paint sets it up (size, typeface, colour, blur).
  void PreparePaint(SkPaint* paint) const;

  UINT8 WidgetBytes[2] = {255, 255};
  INT32 WidgetValue = 0;
  UINT8 WidgetFlag = 0;
  INT32 FontSize = 18;  // pixels; used when positive
  INT32 InsetX = 0;
  INT32 InsetY = 0;
  UINT8 BlurEnabled = 0;
  INT32 BlurRadius = 0;  // its style is the view's AuxValue1
  INT32 VerticalPlacement = 1;
  INT32 HorizontalPlacement = 0;  // 0 left, 1 centred, 2 right-aligned in the view
  const CHAR16* Text = nullptr;
  UINT32 TextLength = 0;  // UTF-16 units
  UINT8 MultiLine = 1;
  UINT8 WordWrap = 1;
  float LineSpacingFactor = 1.0f;
  float LineSpacingExtra = 4.0f;
  INT32 Margin = 4;  // padding with AutoSizePadding; the shadow's offset and blur are margin - 2
  INT32 ExtraRightInset = 0;
  INT32 XShift = 0;
  UINT32 ShadowColour = 0xFF000000;
  const char* FontName = "Helvetica";
  const EFI_GUID* FontKey = nullptr;  // the font table entry of this file; the first when absent
  INT32 WidgetValue2 = 0;
  UINT8 CaretVisible = 0;
  UINT16 CaretIndex = 0;  // in units of the displayed (escape-free) text
  SkCanvas* Canvas = nullptr;
  SkPaint TextPaint;
  float TextBox[4] = {};  // left, top, right, bottom of the last layout
  TEXT_LAYOUT Layout;

 protected:
  ~CTextElement() override;

 private:
  // The text box that Paint uses, before placement.
  void ComputeBox(INT32 viewWidth, INT32 viewHeight, float box[4]) const;
  // Lays the text out in box with paint, for measuring.
  void LayOut(const float box[4], const SkPaint* paint);
  // Places and draws the text with paint; the box moves by shift right and down. Without
  // coloured the escapes are skipped but not applied.
  void DrawInto(SkCanvas* canvas, SkPaint* paint, float shift, bool coloured);
  INT32 MeasuredWidth(const SkPaint& paint) const;
  INT32 Padding() const;
};

// The hidden white box that pages show as a tooltip: a text element inset by 3 pixels.
class CTooltipBox : public CUiObject {
 public:
  explicit CTooltipBox(CViewElement* parent);

  // Copies the text, shows it and fits the box around it.
  void SetText(const CHAR16* text);
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;

  CTextElement* TextElement = nullptr;  // kept alive by its view
  CHAR16* TooltipText = nullptr;        // owned

 protected:
  ~CTooltipBox() override;
};
