// A read-only bar that fills in proportion to its bound value: a white trough with an orange
// bar inside it, as wide as the value's share of the full scale.
#pragma once

#include "gui/toolkit/control.h"

class CLevelBar : public CControl {
 public:
  static constexpr UINT32 kTroughColor = 0xFFFFFFFF;
  static constexpr UINT32 kBarColor = 0xFFF08040;
  static constexpr UINT32 kDefaultFullScale = 100;

  explicit CLevelBar(CViewElement* parent);

  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  // The value's first 32 bits, unsigned, against the full scale; the length is that of the
  // bound block (a page binds a progress cell), never a scale.
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;

  // The value that fills the bar; 0 stands for the default of 100.
  void SetFullScale(UINT32 fullScale) { fullScale_ = fullScale; }
  CViewElement* GetBar() const { return bar_; }

 protected:
  ~CLevelBar() override = default;

 private:
  CViewElement* bar_ = nullptr;
  UINT32 fullScale_ = kDefaultFullScale;
};
