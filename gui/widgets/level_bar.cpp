#include "gui/widgets/level_bar.h"

#include <algorithm>
#include <cstring>

#include "gui/toolkit/view_element.h"

namespace {

constexpr INT32 kBarInset = 1;  // the trough shows one pixel round the bar

}  // namespace

CLevelBar::CLevelBar(CViewElement* parent) : CControl(parent) {
  bar_ = new CViewElement(GetClientView());
  bar_->SetX(kBarInset);
  bar_->SetY(kBarInset);
  bar_->SetWidth(2);
  bar_->SetVisible(true);
  bar_->SetBackgroundColor(kBarColor);
  GetView()->SetBackgroundColor(kTroughColor);
}

void CLevelBar::OnWidthChanged() {
  GetClientView()->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  bar_->SetWidth(GetClientView()->GetWidth() - kBarInset);
}

void CLevelBar::OnHeightChanged() {
  GetClientView()->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  bar_->SetHeight(GetClientView()->GetHeight() - 2 * kBarInset);
}

void CLevelBar::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  const ATTRIBUTE_RECORD* background = FindAttribute(list, ATTR_BACKGROUND_COLOR);
  const UINT32 argb = background != nullptr ? background->ValueAs<UINT32>() : 0;
  if (argb != 0) bar_->SetBackgroundColor(argb);
}

void CLevelBar::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  if (value == nullptr) return;
  UINT32 level = 0;
  std::memcpy(&level, value, std::min<UINTN>(length, sizeof(level)));
  const UINT32 fullScale = fullScale_ != 0 ? fullScale_ : kDefaultFullScale;
  // A value past the full scale fills the bar and no more.
  const UINT64 percent = std::min<UINT64>(UINT64{level} * 100 / fullScale, 100);
  const INT32 trough = std::max(GetView()->GetWidth() - 2 * kBarInset, 0);
  bar_->SetVisible(true);
  bar_->SetWidth(static_cast<INT32>(trough * percent / 100));
  bar_->SetBackgroundColor(kBarColor);
}

void CLevelBar::SetState(INT32 state) {
  CControl::SetState(state);
  GetView()->SetVisible(state != CONTROL_HIDDEN);
}
