// A painter object that owns one view and draws a line across it: a hairline on the view's
// edge, a solid line through its middle, or a middle line that fades out by a radial gradient.
// The colour is the view's foreground colour.
#pragma once

#include "gui/toolkit/ui_object.h"

class SkPaint;

enum SEPARATOR_STYLE : INT32 {
  SEPARATOR_EDGE_HAIRLINE = 0,
  SEPARATOR_SOLID = 1,
  SEPARATOR_FADE_TO_START = 4,  // full colour at the end, transparent at the start
  SEPARATOR_FADE_TO_END = 5,
  SEPARATOR_FADE_TO_BOTH_ENDS = 6,
  // 2, 3 and any other value draw nothing.
};

class CSeparatorLine final : public CUiObject {
 public:
  // The line's view is a new child of the parent; two references, as for every object.
  CSeparatorLine(CViewElement* parent, INT32 style, bool vertical);

  void Paint(SkCanvas* canvas) override;

  INT32 Style() const { return style_; }
  void SetStyle(INT32 style) { style_ = style; }
  bool IsVertical() const { return vertical_; }

 private:
  ~CSeparatorLine() override = default;
  void DrawCentredLine(SkCanvas* canvas, SkPaint paint) const;

  INT32 style_;
  bool vertical_;
};
