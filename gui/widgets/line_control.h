// A horizontal separator line across its box: a solid 2-pixel line through the middle of the
// client view, in the control's text colour (white when none is given).
#pragma once

#include "gui/toolkit/control.h"

class CSeparatorLine;

class CLineControl : public CControl {
 public:
  static constexpr INT32 kThickness = 2;
  static constexpr UINT32 kDefaultColor = 0xFFFFFFFF;

  explicit CLineControl(CViewElement* parent);

  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override;

  CSeparatorLine* GetLine() const { return line_; }

 protected:
  ~CLineControl() override = default;

 private:
  CSeparatorLine* line_ = nullptr;  // kept by its view
};
