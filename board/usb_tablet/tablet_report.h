// The reports of an absolute USB tablet (buttons, X and Y in 0..32767, a wheel step) and the
// pointer state that they add up to.
#pragma once

#include <optional>

#include "runtime/bytes.h"
#include "uefi/base.h"

constexpr INT32 kTabletAxisMaximum = 0x7FFF;

namespace TabletButton {
constexpr UINT8 Left = 0x01;
constexpr UINT8 Right = 0x02;
constexpr UINT8 Middle = 0x04;
}  // namespace TabletButton

struct TABLET_REPORT {
  UINT8 Buttons;
  UINT16 X;
  UINT16 Y;
  INT8 Wheel;  // positive: away from the user
};

// A report of at least the five fixed bytes; the wheel byte is optional.
std::optional<TABLET_REPORT> ParseTabletReport(Bytes report);

// What the reports added up to, scaled to the range the front end set.
class TabletState {
 public:
  void SetRange(INT32 left, INT32 top, INT32 right, INT32 bottom);
  void Apply(const TABLET_REPORT& report);
  INT32 X() const;
  INT32 Y() const;
  // The state code for the buttons, or a pending wheel step, which it then uses up. After a
  // wheel step the buttons are reported once.
  UINT32 TakeCode();
  // The state code without using up a wheel step.
  UINT32 PeekCode() const;

 private:
  UINT32 ButtonCode() const;

  INT32 left_ = 0, top_ = 0, right_ = 1023, bottom_ = 767;
  UINT16 rawX_ = 0, rawY_ = 0;
  UINT8 buttons_ = 0;
  INT32 wheelSteps_ = 0;  // pending steps, up positive
  bool lastWasWheel_ = false;
};
