#include "board/usb_tablet/tablet_report.h"

#include "uefi/platform/console_ready.h"

namespace {
// Steps beyond this are dropped: a pointer that was not read for a while does not scroll on.
constexpr INT32 kMaxPendingWheelSteps = 8;

INT32 Scale(UINT16 raw, INT32 low, INT32 high) {
  const INT32 value = raw > kTabletAxisMaximum ? kTabletAxisMaximum : raw;
  return low + static_cast<INT32>((static_cast<INT64>(value) * (high - low)) / kTabletAxisMaximum);
}
}  // namespace

std::optional<TABLET_REPORT> ParseTabletReport(Bytes report) {
  ByteReader in(report);
  TABLET_REPORT parsed{};
  parsed.Buttons = in.Read<UINT8>();
  parsed.X = in.Read<UINT16>();
  parsed.Y = in.Read<UINT16>();
  if (!in.Ok()) return std::nullopt;
  const Bytes wheel = in.ReadBytes(1);
  parsed.Wheel = in.Ok() ? static_cast<INT8>(wheel[0]) : 0;
  return parsed;
}

void TabletState::SetRange(INT32 left, INT32 top, INT32 right, INT32 bottom) {
  if (right <= left || bottom <= top) return;
  left_ = left;
  top_ = top;
  // The range is the screen size: the last pixel is one less.
  right_ = right - 1;
  bottom_ = bottom - 1;
}

void TabletState::Apply(const TABLET_REPORT& report) {
  rawX_ = report.X;
  rawY_ = report.Y;
  buttons_ = report.Buttons;
  wheelSteps_ += report.Wheel;
  if (wheelSteps_ > kMaxPendingWheelSteps) wheelSteps_ = kMaxPendingWheelSteps;
  if (wheelSteps_ < -kMaxPendingWheelSteps) wheelSteps_ = -kMaxPendingWheelSteps;
}

INT32 TabletState::X() const { return Scale(rawX_, left_, right_); }
INT32 TabletState::Y() const { return Scale(rawY_, top_, bottom_); }

UINT32 TabletState::ButtonCode() const {
  if (buttons_ & TabletButton::Left) return POINTER_CODE_PRIMARY;
  if (buttons_ & TabletButton::Right) return POINTER_CODE_SECONDARY;
  if (buttons_ & TabletButton::Middle) return POINTER_CODE_AUX;
  return POINTER_CODE_NONE;
}

UINT32 TabletState::PeekCode() const {
  if (wheelSteps_ > 0) return POINTER_CODE_WHEEL_UP;
  if (wheelSteps_ < 0) return POINTER_CODE_WHEEL_DOWN;
  return ButtonCode();
}

UINT32 TabletState::TakeCode() {
  // A reader drops a state equal to the last one, so two wheel steps in a row are told apart
  // by the button state between them.
  if (lastWasWheel_) {
    lastWasWheel_ = false;
    return ButtonCode();
  }
  const UINT32 code = PeekCode();
  if (wheelSteps_ > 0) --wheelSteps_;
  if (wheelSteps_ < 0) ++wheelSteps_;
  lastWasWheel_ = code == POINTER_CODE_WHEEL_UP || code == POINTER_CODE_WHEEL_DOWN;
  return code;
}
