#include "gui/widgets/line_control.h"

#include "gui/toolkit/view_element.h"
#include "gui/widgets/separator_line.h"

CLineControl::CLineControl(CViewElement* parent) : CControl(parent) {
  line_ = new CSeparatorLine(GetClientView(), SEPARATOR_SOLID, false);
  line_->Release();  // its view keeps it
  line_->GetView()->SetHeight(kThickness);
}

CViewElement* CLineControl::GetClientContainer() { return line_->GetView(); }

void CLineControl::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  const ATTRIBUTE_RECORD* colour = FindAttribute(list, ATTR_TEXT_COLOR);
  const UINT32 argb = colour != nullptr ? colour->ValueAs<UINT32>() : 0;
  line_->GetView()->SetForegroundColor(argb != 0 ? argb : kDefaultColor);
}

void CLineControl::OnWidthChanged() {
  GetClientView()->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  if (line_ != nullptr) line_->GetView()->SetWidth(GetClientView()->GetWidth());
}

void CLineControl::OnHeightChanged() {
  GetClientView()->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  if (line_ == nullptr) return;
  line_->GetView()->SetHeight(kThickness);
  line_->GetView()->SetY(GetClientView()->GetHeight() / 2);
}

void CLineControl::OnXChanged() {
  if (line_ != nullptr) line_->GetView()->SetX(0);
}

void CLineControl::OnYChanged() {
  if (line_ != nullptr) line_->GetView()->SetY(GetClientView()->GetHeight() / 2);
}

void CLineControl::SetState(INT32 state) {
  CControl::SetState(state);
  GetView()->SetVisible(state != CONTROL_HIDDEN);
}
