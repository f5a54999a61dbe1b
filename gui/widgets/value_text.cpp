#include "gui/widgets/value_text.h"

#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"

CValueText::CValueText(CViewElement* parent) : CControl(parent) {
  label_ = new CTextElement(GetClientView());
  label_->Release();  // its view keeps it
  label_->FontSize = static_cast<INT32>(gUiScaleY * kFontSize);
  label_->VerticalPlacement = 0;
  CViewElement* labelView = label_->GetView();
  labelView->SetAutoHeight(true);
  labelView->SetWidth(kLabelWidth);
  labelView->SetForegroundColor(kLabelColour);
}

// The views, and with them the label, are gone before the control: only the text is left.
CValueText::~CValueText() { FreePoolAndClear(&displayText_); }

CViewElement* CValueText::GetClientContainer() { return label_->GetView(); }

void CValueText::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    switch (attribute->Id) {
      case ATTR_TEXT_ALIGN: label_->HorizontalPlacement = attribute->ValueAs<UINT8>(); break;
      case ATTR_TEXT_VERTICAL_ALIGN: label_->VerticalPlacement = attribute->ValueAs<UINT8>(); break;
      case ATTR_PREFERRED_HEIGHT: preferredHeight_ = attribute->ValueAs<UINT16>(); break;
      case ATTR_WIDGET_VALUE_J:
        if (attribute->ValueAs<UINT32>() != 0) label_->FontSize = attribute->ValueAs<INT32>();
        break;
      case ATTR_AUX_PAYLOAD_B:
        label_->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
        break;
      case ATTR_BACKGROUND_COLOR:
        if (attribute->ValueAs<UINT32>() != 0) labelView->SetBackgroundColor(attribute->ValueAs<UINT32>());
        break;
      default: break;
    }
  }
  if (BackgroundColor == 0) BackgroundColor = view->GetBackgroundColor();
  labelView->SetAutoHeight(view->GetAutoHeight());
  labelView->SetAutoWidth(view->GetAutoWidth());
  if (!labelView->GetAutoHeight()) preferredHeight_ = static_cast<UINT16>(view->GetHeight());
}

void CValueText::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  if (value == nullptr) return;
  CHAR16* text = nullptr;
  BoundValueToText(value, &text, GetValueType(), kBaseSignedDecimal);
  ShowOwnedText(text);
}

void CValueText::ShowOwnedText(CHAR16* text) {
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  textLength_ = static_cast<UINT16>(TextLength(text));
  if (textLength_ != 0 && preferredHeight_ != 0) {
    if (!labelView->GetAutoHeight()) labelView->SetHeight(preferredHeight_);
    view->SetHeight(preferredHeight_);
  }
  // The label lets go of the old text before it is freed.
  LabelTakeText(label_, &displayText_, text);
  FitToLabel();
}

void CValueText::FitToLabel() {
  CViewElement* view = GetView();
  const CViewElement* labelView = label_->GetView();
  if (labelView->GetAutoHeight()) {
    if (textLength_ == 0) {
      view->SetHeight(0);
    } else if (preferredHeight_ < labelView->GetHeight()) {
      view->SetHeight(labelView->GetHeight() + 2 * GetClientInsetY());
    } else {
      view->SetHeight(preferredHeight_);
    }
  }
  if (labelView->GetAutoWidth()) view->SetWidth(textLength_ == 0 ? 0 : labelView->GetWidth() + 2 * GetClientInsetX());
}

void CValueText::UpdateVisualState() {
  UINT32 text = TextColor;
  UINT32 background = BackgroundColor;
  bool normal = false;
  if (GetState() == CONTROL_DISABLED) {
    text = WidgetColorB;
    background = WidgetColorF;
  } else if (GetHover() && GetFocused()) {
    text = WidgetColorD;
    background = WidgetColorH;
  } else if (GetHover()) {
    text = WidgetColorC;
    background = WidgetColorG;
  } else if (GetFocused()) {
    text = WidgetColorA;
    background = WidgetColorE;
  } else {
    normal = true;
  }
  ApplyTextColour(label_->GetView(), text);
  // The normal look may clear the background; the others keep it when they give none.
  ApplyBackground(GetView(), background, normal);
}

void CValueText::SetState(INT32 state) {
  CControl::SetState(state);
  GetView()->SetVisible(state != CONTROL_HIDDEN);
  if (state != CONTROL_HIDDEN) UpdateVisualState();
}

void CValueText::OnClick(INT32, INT32, UINT32, CViewElement*) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return;
  UpdateVisualState();
  WIDGET_EVENT event{kEventValueTextClicked};
  InvokeCallback(&event, nullptr);
}

void CValueText::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverStart(this, x, y, buttons, hit);
}
void CValueText::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverEnd(this, x, y, buttons, hit);
}

void CValueText::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}
void CValueText::OnFocusLost() {
  CControl::OnFocusLost();
  UpdateVisualState();
}

void CValueText::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  if (label_ != nullptr && !label_->GetView()->GetAutoWidth()) label_->GetView()->SetWidth(client->GetWidth());
}

void CValueText::OnHeightChanged() {
  CViewElement* client = GetClientView();
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  if (label_ != nullptr && !label_->GetView()->GetAutoHeight()) label_->GetView()->SetHeight(client->GetHeight());
}
