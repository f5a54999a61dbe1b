#include "gui/widgets/text_button.h"

#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/image_control.h"

namespace {

class CTextButtonActivateCommand final : public CActivateCommand {
 public:
  explicit CTextButtonActivateCommand(CTextButton* button) : button_(button) {}
  void Invoke(INT32) override { button_->ReportActivation(); }

 private:
  CTextButton* button_;  // the button owns the command
};

}  // namespace

bool ButtonMayReport(const CControl& control, bool evenUnfocusable) {
  const void* data = control.GetBindingData();
  if (control.GetCallback() == nullptr || data == nullptr || data == NoBindingData()) return false;
  return evenUnfocusable || control.GetView()->GetFocusable();
}

CTextButton::CTextButton(CViewElement* parent) : CControl(parent) {
  iconView_ = new CViewElement(GetClientView());
  holder_ = new CViewElement(GetClientView());
  label_ = new CTextElement(holder_);
  label_->Release();  // its view keeps it
  label_->FontSize = static_cast<INT32>(gUiScaleY * kFontSize);
  label_->VerticalPlacement = 1;
  CViewElement* labelView = label_->GetView();
  labelView->SetForegroundColor(kLabelColour);
  labelView->SetAutoSize(true);
  labelView->SetAutoHeight(true);
  labelBackground_ = labelView->GetBackgroundColor();
  GetView()->SetFocusable(true);
  command_ = new CTextButtonActivateCommand(this);
}

// The views, and with them the label, are gone before the control.
CTextButton::~CTextButton() {
  FreePoolAndClear(&displayText_);
  if (command_ != nullptr) command_->Release();
}

void CTextButton::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  bool labelBackgroundGiven = false;
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    const auto byte = attribute->ValueAs<UINT8>();
    const auto word = attribute->ValueAs<INT32>();
    switch (attribute->Id) {
      case ATTR_BUTTON_TEXT_ALIGN: labelView->SetHorizontalAlign(byte); break;
      case ATTR_BUTTON_TEXT_VERTICAL_ALIGN: labelView->SetVerticalAlign(byte); break;
      case ATTR_BUTTON_LABEL_AUTO_HEIGHT:
        labelView->SetAutoSize(false);
        holder_->SetAutoHeight(true);
        break;
      case ATTR_BUTTON_LABEL_AUTO_SIZE: labelView->SetAutoSize(byte != 0); break;
      case ATTR_BUTTON_LABEL_X: labelView->SetX(word); break;
      case ATTR_BUTTON_HOLDER_AUTO_SIZE: holder_->SetAutoSize(byte != 0); break;
      case ATTR_BUTTON_ICON_SIZE:
        iconView_->SetWidth(word);
        iconView_->SetHeight(word);
        break;
      case ATTR_BUTTON_LABEL_WIDTH:
        view->SetWidth(word);
        labelWidth_ = word;
        break;
      case ATTR_BUTTON_ICON_PLACEMENT: placement_ = byte; break;
      case ATTR_BUTTON_ACTIVATE_ON_FOCUS: activateOnFocus_ = byte != 0; break;
      case ATTR_BUTTON_LABEL_BACKGROUND:
        labelBackground_ = attribute->ValueAs<UINT32>();
        labelBackgroundGiven = true;
        break;
      case ATTR_BUTTON_FOCUSED_LABEL_BACKGROUND: focusedLabelBackground_ = attribute->ValueAs<UINT32>(); break;
      case ATTR_BUTTON_ACTIVATE_UNFOCUSABLE: activateUnfocusable_ = byte != 0; break;
      case ATTR_BUTTON_HOVER_NOTIFICATIONS: hoverNotifications_ = byte != 0; break;
      case ATTR_BUTTON_LABEL_FIXED_WIDTH:
        labelView->SetAutoSize(false);
        labelView->SetAutoHeight(true);
        break;
      default: break;
    }
  }
  focusedImage_ = ControlHasImage(*this, ATTR_IMAGE_FOCUSED, kImageReferenceFocused);
  hoverImage_ = ControlHasImage(*this, ATTR_IMAGE_HOVER, kImageReferenceHover);
  hoverFocusedImage_ = ControlHasImage(*this, ATTR_IMAGE_HOVER_FOCUSED, kImageReferenceHoverFocused);
  label_->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
  if (WidgetValueJ != 0) label_->FontSize = static_cast<INT32>(WidgetValueJ);
  if (BackgroundColor == 0) BackgroundColor = view->GetBackgroundColor();
  if (!labelBackgroundGiven || labelBackground_ == 0) labelBackground_ = labelView->GetBackgroundColor();
  savedHolderAlpha_ = holder_->GetAlpha();
  labelView->SetHeight(view->GetHeight());
  labelView->SetWidth(view->GetWidth() - labelView->GetX());
}

void CTextButton::SetHoverImage(UINT16 length, const void* payload, UINT16 id) {
  SetImage3(length, payload, id);
  hoverImage_ = true;
}

void CTextButton::SetFocusedImage(UINT16 length, const void* payload, UINT16 id) {
  SetImage2(length, payload, id);
  focusedImage_ = true;
}

// Binding and layout ---------------------------------------------------------------------------

void CTextButton::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  if (value == nullptr) return;
  CHAR16* text = nullptr;
  BoundValueToText(value, &text, GetValueType(), kBaseSignedDecimal);
  if (text == nullptr) return;
  LabelTakeText(label_, &displayText_, text);
  LayOut(placement_);
}

void CTextButton::SetText(const CHAR16* text) {
  const UINT32 length = TextLength(text);
  auto* copy = static_cast<CHAR16*>(PoolAllocZeroed((length + 1) * sizeof(CHAR16)));
  if (copy == nullptr) return;
  for (UINT32 i = 0; i < length; ++i) copy[i] = text[i];
  LabelTakeText(label_, &displayText_, copy);
  const bool beside = placement_ == ICON_LEFT || placement_ == ICON_RIGHT;
  if (holder_->GetAutoSize()) {
    LayOut(beside ? placement_ : ICON_NONE);
  } else {
    // Without a sizing holder, a text beside an icon keeps the layout that Bind gave it.
    label_->SetText(displayText_, length);
  }
}

bool CTextButton::HasIconImage() const {
  for (UINT32 icon = kIconNormal; icon <= kIconDisabled; ++icon) {
    if (ImageReference(icon).Id != 0) return true;
  }
  return false;
}

void CTextButton::LayOut(UINT32 placement) {
  if (placement == ICON_ABOVE) {
    LayOutAbove();
  } else if (placement == ICON_LEFT || placement == ICON_RIGHT) {
    LayOutBeside();
  } else {
    LayOutTextOnly();
  }
}

void CTextButton::LayOutAbove() {
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  labelView->SetWidth(labelWidth_);
  label_->SetText(displayText_, TextLength(displayText_));
  if (!HasIconImage()) return;
  view->SetWidth(labelWidth_);
  view->SetHeight(iconView_->GetHeight() + labelView->GetHeight());
  iconView_->SetX(labelWidth_ / 2 - iconView_->GetWidth() / 2);
  iconView_->SetY(0);
  holder_->SetX(0);
  holder_->SetY(iconView_->GetHeight());
  holder_->SetWidth(labelWidth_);
  holder_->SetHeight(labelView->GetHeight());
  labelView->SetX(labelWidth_ / 2 - labelView->GetWidth() / 2);
  labelView->SetY(0);
}

void CTextButton::LayOutBeside() {
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  const bool sizing = holder_->GetAutoSize();
  if (sizing) {
    labelView->SetWidth(labelWidth_);
  } else {
    const INT32 width = view->GetWidth() - kIconGap - iconView_->GetWidth();
    holder_->SetWidth(width);
    labelView->SetWidth(width);
  }
  label_->SetText(displayText_, TextLength(displayText_));
  if (!HasIconImage()) {
    view->SetWidth(labelView->GetWidth());
    return;
  }
  if (sizing) view->SetWidth(iconView_->GetWidth() + labelView->GetWidth() + kIconFrame);
  holder_->SetWidth(labelView->GetWidth());
  if (placement_ == ICON_LEFT) {
    iconView_->SetX(kIconEdge);
    holder_->SetX(iconView_->GetWidth() + kIconGap);
  } else {
    holder_->SetX(kIconEdge);
    iconView_->SetX(holder_->GetWidth() + kIconGap);
  }
  const INT32 height = view->GetHeight();
  labelView->SetY(height / 2 - labelView->GetHeight() / 2);
  if (iconView_->GetHeight() < height) iconView_->SetY(height / 2 - iconView_->GetHeight() / 2);
}

void CTextButton::LayOutTextOnly() {
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  if (holder_->GetAutoSize()) {
    labelView->SetWidth(labelWidth_);
    label_->SetText(displayText_, TextLength(displayText_));
    holder_->SetWidth(labelView->GetWidth());
    view->SetWidth(labelView->GetWidth());
    return;
  }
  label_->SetText(displayText_, TextLength(displayText_));
  if (view->GetAutoHeight() && labelView->GetHeight() > view->GetHeight()) {
    holder_->SetHeight(labelView->GetHeight() + kLabelRise);
    view->SetHeight(labelView->GetHeight() + kLabelRise);
  }
}

// Activation and reports -----------------------------------------------------------------------

void CTextButton::Report(UINT32 code, UINT32 parameter, bool withParameter) {
  if (GetView() == nullptr || !ButtonMayReport(*this, false)) return;
  WIDGET_EVENT event{code};
  InvokeCallback(&event, withParameter ? &parameter : nullptr);
}

void CTextButton::ReportActivation() {
  if (!ButtonMayReport(*this, activateUnfocusable_)) return;
  // The callback may rebuild the page: the button stays alive until the report is done.
  Ref<CUiObject> self(this);
  if (hoverNotifications_) Report(kEventPointerLeft, 1, true);
  if (GetView() == nullptr) return;
  WIDGET_EVENT event{kEventActivated};
  InvokeCallback(&event, nullptr);
}

void CTextButton::Activate() {
  Ref<CUiObject> self(this);
  command_->Invoke(0);
  if (GetView() != nullptr) UpdateVisualState();  // unless the page took the button away
}

void CTextButton::OnClick(INT32, INT32, UINT32, CViewElement*) {
  const INT32 state = GetState();
  if (state == CONTROL_DISABLED || state == CONTROL_HIDDEN || activateOnFocus_) return;
  Activate();
}

bool CTextButton::OnAction(UINT32 action) {
  if (action != ACTION_SELECT) return CControl::OnAction(action);
  Activate();
  return true;
}

void CTextButton::OnFocusGained() {
  Ref<CUiObject> self(this);
  CControl::OnFocusGained();
  const INT32 state = GetState();
  if (activateOnFocus_ && state != CONTROL_DISABLED && state != CONTROL_HIDDEN) {
    Activate();
  } else {
    Report(kEventButtonFocusGained, 1, true);
  }
  if (GetView() != nullptr) UpdateVisualState();
}

void CTextButton::OnFocusLost() {
  Ref<CUiObject> self(this);
  CControl::OnFocusLost();
  CControl::OnPointerLeave(0, 0, 0, nullptr);  // the hover ends with the focus
  if (hoverNotifications_) Report(kEventPointerLeft, 1, true);
  Report(kEventButtonFocusLost, 0, true);
  if (GetView() != nullptr) UpdateVisualState();
}

void CTextButton::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (!ControlHoverStart(this, x, y, buttons, hit)) return;
  if (CViewElement* parent = GetView()->GetParent()) parent->OnPointerEnter(x, y, buttons, hit);
  if (hoverNotifications_) Report(kEventPointerEntered, 0, true);
}

void CTextButton::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (!ControlHoverEnd(this, x, y, buttons, hit)) return;
  if (CViewElement* parent = GetView()->GetParent()) parent->OnPointerLeave(x, y, buttons, hit);
  if (hoverNotifications_) Report(kEventPointerLeft, 1, true);
}

void CTextButton::OnSelectedChanged() {
  CControl::OnSelectedChanged();
  UpdateVisualState();
}

void CTextButton::SetState(INT32 state) { ControlSetStateCommon(this, state); }

void CTextButton::OnWidthChanged() {
  CControl::OnWidthChanged();
  if (holder_ != nullptr) holder_->SetWidth(GetClientView()->GetWidth());
}

void CTextButton::OnHeightChanged() {
  CControl::OnHeightChanged();
  if (holder_ != nullptr) holder_->SetHeight(GetClientView()->GetHeight());
}

// Looks ------------------------------------------------------------------------------------------

void CTextButton::ShowHolderImage(UINT32 payloadAttribute, UINT32 reference, bool* shown) {
  *shown = ControlHasImage(*this, payloadAttribute, reference);
  if (!*shown) return;
  holder_->SetImageVisible(true);
  ControlShowImage(*this, holder_, payloadAttribute, reference);
}

void CTextButton::ShowIcon(UINT32 reference) {
  if (placement_ == ICON_NONE || placement_ > ICON_ABOVE) return;
  const IMAGE_REFERENCE& icon = ImageReference(reference);
  if (icon.Id == 0 || icon.Guid == nullptr) return;
  iconView_->SetImageVisible(true);
  iconView_->SetImageFromCache(icon.Guid, icon.Id);
}

void CTextButton::UpdateVisualState() {
  CControl::UpdateVisualState();
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  bool shown = false;
  const bool hover = GetHover();
  const bool focused = GetFocused();
  if (GetState() == CONTROL_DISABLED || Latched) {
    ApplyBackground(view, WidgetColorF, false);
    ApplyTextColour(labelView, WidgetColorB);
    ShowIcon(kIconDisabled);
  } else if (hover && !focused) {
    ShowHolderImage(ATTR_IMAGE_HOVER, kImageReferenceHover, &shown);
    if (!shown) ApplyBackground(view, WidgetColorG, false);
    ApplyTextColour(labelView, WidgetColorC);
    ApplyBackground(labelView, labelBackground_, false);
    ShowIcon(kIconHover);
  } else if (hover) {
    ShowHolderImage(ATTR_IMAGE_HOVER_FOCUSED, kImageReferenceHoverFocused, &shown);
    if (!shown) ApplyBackground(view, WidgetColorH, false);
    ApplyTextColour(labelView, WidgetColorD);
    ApplyBackground(labelView, focusedLabelBackground_, true);
    ShowIcon(kIconHoverFocused);
  } else if (focused) {
    ShowHolderImage(ATTR_IMAGE_FOCUSED, kImageReferenceFocused, &shown);
    if (!shown) ApplyBackground(view, WidgetColorE, false);
    ApplyTextColour(labelView, WidgetColorA);
    ApplyBackground(labelView, focusedLabelBackground_, true);
    ShowIcon(kIconFocused);
  } else if (GetSelected()) {
    ShowHolderImage(ATTR_IMAGE_FOCUSED, kImageReferenceFocused, &shown);
    if (!shown && WidgetColorE != 0) {
      // The focused fill, faint: the button is chosen but the focus is elsewhere.
      ApplyBackground(view, (WidgetColorE & 0x00FFFFFFu) | (UINT32{kSelectedAlpha} << 24), false);
    }
    ApplyTextColour(labelView, WidgetValueI);
    ApplyBackground(labelView, focusedLabelBackground_, true);
    ShowIcon(kIconFocused);
    return;  // the selected look keeps its own alpha
  } else {
    ShowHolderImage(ATTR_IMAGE_NORMAL, kImageReferenceNormal, &shown);
    if (!shown) {
      ApplyBackground(view, BackgroundColor, true);
      holder_->SetImageVisible(false);
    }
    ApplyTextColour(labelView, TextColor);
    ApplyBackground(labelView, labelBackground_, false);
    ShowIcon(kIconNormal);
  }
  if (holder_->GetAlpha() != savedHolderAlpha_) holder_->SetAlpha(savedHolderAlpha_);
}
