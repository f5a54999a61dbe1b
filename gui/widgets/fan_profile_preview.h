// A small graph of the dashboard: one fan curve of a profile set as a polyline, or a scrolling
// history of samples as a picture-filled area under a polyline. The record of attribute 387
// says which; the owner writes the samples or the set and then invalidates the view.
#pragma once

#include <vector>

#include "SkPoint.h"
#include "gui/toolkit/control.h"
#include "gui/widgets/fan_profile.h"

enum FAN_PREVIEW_ATTRIBUTE : UINT32 {
  ATTR_PREVIEW_PROFILE_SET = 361,  // a pointer to a FAN_PROFILE_SET in plot pixels
  ATTR_PREVIEW_OFFSET_X = 364,
  ATTR_PREVIEW_OFFSET_Y = 365,
  ATTR_PREVIEW_MODE = 387,  // a pointer to a FAN_PREVIEW_MODE
  ATTR_PREVIEW_LINE_COLOR = 389,
};

// What a preview shows; 16 bytes, of which the preview reads two fields.
struct FAN_PREVIEW_MODE {
  UINT8 Kind;  // 0 history graph, else a profile curve
  UINT8 Reserved[5];
  UINT16 Range;  // of the history samples
  UINT8 Reserved2[8];
};
static_assert(sizeof(FAN_PREVIEW_MODE) == 16);
static_assert(offsetof(FAN_PREVIEW_MODE, Range) == 6);

class CFanProfilePreview : public CControl {
 public:
  static constexpr UINT16 kAreaImage = 1838;
  static constexpr UINT32 kHistoryLineColor = 0x77FFFFFF;
  static constexpr UINT32 kCurvePoints = 8;

  explicit CFanProfilePreview(CViewElement* parent);

  void Paint(SkCanvas* canvas) override;
  void SetState(INT32 state) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  CViewElement* GetClientContainer() override { return GetView(); }

  // The points of the line a paint draws: the history or the selected curve (none for a
  // profile kind that names no curve).
  std::vector<SkPoint> LinePoints() const;
  bool IsHistory() const { return mode_.Kind == 0; }

  // Written by the owner.
  std::vector<UINT16> Samples;  // one per pixel column
  FAN_PROFILE_SET ProfileSet = {};

 protected:
  ~CFanProfilePreview() override = default;

 private:
  INT32 HistoryY(UINT16 sample) const;

  FAN_PREVIEW_MODE mode_ = {};
  INT32 offsetX_ = 0;
  INT32 offsetY_ = 0;
  UINT32 lineColor_ = 0;
};
