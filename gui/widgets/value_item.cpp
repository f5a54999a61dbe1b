#include "gui/widgets/value_item.h"

#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/image_control.h"

namespace {

constexpr INT32 kDefaultFontSize = 18;
constexpr INT32 kIconEdge = 2;   // the first of icon and text starts here
constexpr INT32 kIconGap = 5;    // between icon and text
constexpr INT32 kIconFrame = 9;  // edge, gap and the space after the text
constexpr INT32 kStateIconInset = 5;
constexpr UINT32 kIconNormal = 5, kIconFocused = 6, kIconHover = 7, kIconDisabled = 9;

}  // namespace

CValueItem::CValueItem(CViewElement* parent) : CControl(parent) {
  labelView_ = new CViewElement(GetClientView());
  iconView_ = new CViewElement(GetClientView());
  stateIcon_ = new CViewElement(GetClientView());
  auto* text = new CTextElement(labelView_);
  text_ = Ref<CTextElement>(text);
  text->Release();
  text->FontSize = static_cast<INT32>(static_cast<float>(kDefaultFontSize) * gUiScaleY);
  text->GetView()->SetForegroundColor(kTextColor);
  text->GetView()->SetAutoSize(true);
  text->GetView()->SetAutoHeight(true);
  GetView()->SetFocusable(true);
  labelAlpha_ = labelView_->GetAlpha();
}

CValueItem::~CValueItem() { FreeValueText(); }

// The text element must never show a freed text.
void CValueItem::FreeValueText() {
  if (text_->GetView() != nullptr) text_->SetText(nullptr, 0);
  FreePoolAndClear(&valueText_);
}

// Regions -------------------------------------------------------------------------------------

bool CValueItem::InRemoveStrip(INT32 x, INT32 y) const {
  const INT32 w = GetView()->GetWidth();
  const INT32 h = GetView()->GetHeight();
  return x > w - kRemoveStrip && x <= w && y > 0 && y <= h;
}

bool CValueItem::InStateIcon(INT32 x, INT32 y) const {
  const INT32 w = GetView()->GetWidth();
  const INT32 h = GetView()->GetHeight();
  return x > w - 15 && x <= w - kStateIconInset && y > h / 2 - kStateIconInset && y <= h / 2 + kStateIconSize;
}

// Input ---------------------------------------------------------------------------------------

void CValueItem::Request(UINT32 request) {
  const void* binding = GetBindingData();
  if (GetCallback() == nullptr || binding == nullptr || binding == NoBindingData() || !GetView()->GetFocusable())
    return;
  WIDGET_EVENT event = {kRequestEvent};
  UINT32 parameter = request;
  InvokeCallback(&event, &parameter);
}

void CValueItem::Activate() {
  Ref<CUiObject> hold(this);
  Request(ITEM_REQUEST_OPEN);
  UpdateVisualState();
}

void CValueItem::OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)buttons, (void)hit;
  if (GetState() != CONTROL_NORMAL) return;
  if (InRemoveStrip(x, y)) Request(ITEM_REQUEST_REMOVE);
}

void CValueItem::OnAuxButton(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)buttons, (void)hit;
  if (GetState() != CONTROL_NORMAL) return;
  Ref<CUiObject> hold(this);
  if (!InRemoveStrip(x, y)) Request(ITEM_REQUEST_OPEN);
  UpdateVisualState();
}

// F4 and Delete are taken even when nothing could be asked; Enter does nothing on this row.
bool CValueItem::OnAction(UINT32 action) {
  if (action == ACTION_SELECT) return true;
  const UINT16 scan = GetKeyScanCode();
  if (scan != kScanF4 && scan != kScanDelete) return CControl::OnAction(action);
  Ref<CUiObject> hold(this);
  Request(scan == kScanF4 ? ITEM_REQUEST_OPEN : ITEM_REQUEST_REMOVE);
  return true;
}

// Moving onto the state icon changes its picture without another hover start.
void CValueItem::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL) return;
  const bool over = InStateIcon(x, y);
  const bool changed = over != overStateIcon_;
  overStateIcon_ = over;
  if (!changed && GetHover()) return;
  Ref<CUiObject> hold(this);
  if (!GetHover()) CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateVisualState();
  if (CViewElement* parent = GetView()->GetParent()) parent->OnPointerEnter(x, y, buttons, hit);
}

void CValueItem::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL) return;
  Ref<CUiObject> hold(this);
  CControl::OnPointerLeave(x, y, buttons, hit);
  overStateIcon_ = false;
  UpdateVisualState();
  if (CViewElement* parent = GetView()->GetParent()) parent->OnPointerLeave(x, y, buttons, hit);
}

void CValueItem::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}

void CValueItem::OnFocusLost() {
  CControl::OnFocusLost();
  overStateIcon_ = false;
  UpdateVisualState();
}

void CValueItem::OnSelectedChanged() {
  CControl::OnSelectedChanged();
  UpdateVisualState();
}

void CValueItem::SetState(INT32 state) { ControlSetStateCommon(this, state); }

// Sizes ---------------------------------------------------------------------------------------

void CValueItem::OnWidthChanged() {
  CControl::OnWidthChanged();
  labelView_->SetWidth(GetClientView()->GetWidth());
}

void CValueItem::OnHeightChanged() {
  CControl::OnHeightChanged();
  labelView_->SetHeight(GetClientView()->GetHeight());
}

void CValueItem::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  CViewElement* textView = text_->GetView();
  for (const ATTRIBUTE_RECORD* a = list; a != nullptr; a = a->Next) {
    switch (a->Id) {
      case ATTR_ITEM_TEXT_ALIGN: textView->SetHorizontalAlign(a->ValueAs<UINT8>()); break;
      case ATTR_ITEM_TEXT_VERTICAL_ALIGN: textView->SetVerticalAlign(a->ValueAs<UINT8>()); break;
      case ATTR_ITEM_TEXT_AUTO_HEIGHT: textView->SetAutoHeight(a->ValueAs<UINT8>() != 0); break;
      case ATTR_ITEM_TEXT_AUTO_SIZE: textView->SetAutoSize(a->ValueAs<UINT8>() != 0); break;
      case ATTR_ITEM_TEXT_X: textView->SetX(a->ValueAs<INT32>()); break;
      case ATTR_ITEM_LABEL_AUTO_SIZE: labelView_->SetAutoSize(a->ValueAs<UINT8>() != 0); break;
      case ATTR_ITEM_ICON_SIZE:
        iconView_->SetWidth(a->ValueAs<INT32>());
        iconView_->SetHeight(a->ValueAs<INT32>());
        break;
      case ATTR_ITEM_WIDTH:
        labelWidth_ = a->ValueAs<INT32>();
        GetView()->SetWidth(labelWidth_);
        break;
      case ATTR_ITEM_ICON_PLACEMENT: layout_ = a->ValueAs<UINT8>(); break;
      case ATTR_ITEM_FLAG: flag_ = a->ValueAs<UINT8>(); break;
      case ATTR_ITEM_FOCUSED_TEXT_BACKGROUND: focusedTextBackground_ = a->ValueAs<UINT32>(); break;
      case ATTR_ITEM_STATE_ICON_HOVER: stateIconHover_ = a->ValueAs<UINT16>(); break;
      case ATTR_ITEM_STATE_ICON_POINTED:
        stateIconPointed_ = a->ValueAs<UINT16>();
        stateIcon_->SetWidth(kStateIconSize);
        stateIcon_->SetHeight(kStateIconSize);
        break;
      default: break;
    }
  }
  hasStateIcons_ = stateIconHover_ != 0 && stateIconPointed_ != 0;
  if (const auto* key = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B))) text_->FontKey = key;
  if (WidgetValueJ != 0) text_->FontSize = static_cast<INT32>(WidgetValueJ);
  if (BackgroundColor == 0) BackgroundColor = GetView()->GetBackgroundColor();
  textBackground_ = textView->GetBackgroundColor();
  textView->SetWidth(GetView()->GetWidth());
  textView->SetHeight(GetView()->GetHeight());
}

bool CValueItem::HasIconImage() const {
  for (UINT32 icon : {kIconNormal, kIconFocused, kIconHover, kIconDisabled}) {
    if (ImageReference(icon).Id != 0) return true;
  }
  return false;
}

// The row follows its text: as wide as the text, with room for the icon in the icon layouts.
void CValueItem::LayOutText() {
  CViewElement* textView = text_->GetView();
  const INT32 height = GetView()->GetHeight();
  if (layout_ == ITEM_TEXT_ONLY) {
    if (labelView_->GetAutoSize()) {
      textView->SetWidth(labelWidth_);
      text_->SetText(valueText_, TextLength(valueText_));
      labelView_->SetWidth(textView->GetWidth());
      GetView()->SetWidth(textView->GetWidth());
    } else {
      text_->SetText(valueText_, TextLength(valueText_));
    }
  } else if (labelView_->GetAutoSize()) {
    textView->SetWidth(labelWidth_);
    text_->SetText(valueText_, TextLength(valueText_));
    const INT32 textWidth = textView->GetWidth();
    if (HasIconImage()) {
      const INT32 icon = iconView_->GetWidth();
      GetView()->SetWidth(textWidth + icon + kIconFrame);
      labelView_->SetWidth(textWidth);
      if (layout_ == ITEM_ICON_LEFT) {
        iconView_->SetX(kIconEdge);
        labelView_->SetX(icon + kIconGap);
      } else {
        labelView_->SetX(kIconEdge);
        iconView_->SetX(textWidth + kIconGap);
      }
      if (iconView_->GetHeight() < height) iconView_->SetY((height - iconView_->GetHeight()) / 2);
    } else {
      GetView()->SetWidth(textWidth);
    }
    textView->SetY((height - textView->GetHeight()) / 2);
  } else {
    text_->SetText(valueText_, TextLength(valueText_));
  }
  stateIcon_->SetX(GetClientView()->GetWidth() - stateIcon_->GetWidth() - kStateIconInset);
  stateIcon_->SetY((height - stateIcon_->GetHeight()) / 2);
}

void CValueItem::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  if (value == nullptr) return;
  CHAR16* text = nullptr;
  BoundValueToText(value, &text, GetValueType(), 0);
  if (text == nullptr) return;
  // The element lets go of the old text before it is freed.
  LabelTakeText(text_.Get(), &valueText_, text);
  LayOutText();
}

// Looks ---------------------------------------------------------------------------------------

CValueItem::LOOK CValueItem::CurrentLook() const {
  if (GetState() == CONTROL_DISABLED) return kLookDisabled;
  if (GetHover()) return GetFocused() ? kLookHoverFocused : kLookHover;
  if (GetFocused() || GetSelected()) return kLookFocused;
  return kLookNormal;
}

bool CValueItem::ShowLabelImage(LOOK look) {
  struct SLOT {
    UINT32 Payload;
    UINT32 Reference;
  };
  static constexpr SLOT kSlots[] = {
      {ATTR_IMAGE_NORMAL, kImageReferenceNormal},
      {ATTR_IMAGE_FOCUSED, kImageReferenceFocused},
      {ATTR_IMAGE_HOVER, kImageReferenceHover},
      {ATTR_IMAGE_HOVER_FOCUSED, kImageReferenceHoverFocused},
      {0, 0},
  };
  const SLOT& slot = kSlots[look];
  if (slot.Payload == 0 || !ControlHasImage(*this, slot.Payload, slot.Reference)) return false;
  labelView_->SetImageVisible(true);
  return ControlShowImage(*this, labelView_, slot.Payload, slot.Reference);
}

void CValueItem::ShowIcon(LOOK look) {
  if (layout_ != ITEM_ICON_LEFT && layout_ != ITEM_ICON_RIGHT) return;
  const UINT32 reference = look == kLookDisabled  ? kIconDisabled
                           : look == kLookNormal  ? kIconNormal
                           : look == kLookFocused ? kIconFocused
                                                  : kIconHover;
  const IMAGE_REFERENCE& icon = ImageReference(reference);
  if (icon.Id == 0 || icon.Guid == nullptr) return;
  iconView_->SetImageVisible(true);
  iconView_->SetImageFromCache(icon.Guid, icon.Id);
}

void CValueItem::ShowStateIcon(LOOK look) {
  if (!hasStateIcons_) return;
  const bool shown = look == kLookHover || look == kLookHoverFocused;
  stateIcon_->SetVisible(shown);
  if (!shown) return;
  stateIcon_->SetImageVisible(true);
  stateIcon_->SetImageFromCache(&kUiImageResourceGuid, overStateIcon_ ? stateIconPointed_ : stateIconHover_);
}

void CValueItem::UpdateVisualState() {
  const LOOK look = CurrentLook();
  const UINT32 background = look == kLookDisabled       ? WidgetColorF
                            : look == kLookHoverFocused ? WidgetColorH
                            : look == kLookHover        ? WidgetColorG
                            : look == kLookFocused      ? WidgetColorE
                                                        : BackgroundColor;
  const UINT32 textColor = look == kLookDisabled       ? WidgetColorB
                           : look == kLookHoverFocused ? WidgetColorD
                           : look == kLookHover        ? WidgetColorC
                           : look == kLookFocused      ? WidgetColorA
                                                       : TextColor;
  const bool selectedOnly = look == kLookFocused && !GetFocused();
  if (!ShowLabelImage(look)) {
    // Chosen while the focus is elsewhere: the focused fill, faint.
    const UINT32 fill =
        selectedOnly && background != 0 ? (background & 0x00FFFFFFu) | (UINT32{kSelectedAlpha} << 24) : background;
    ApplyBackground(GetView(), fill, false);
  }
  if (look == kLookFocused) labelView_->SetAlpha(selectedOnly ? kSelectedLabelAlpha : labelAlpha_);
  ApplyTextColour(text_->GetView(), textColor);
  const bool focusedText = look == kLookFocused || look == kLookHoverFocused;
  ApplyBackground(text_->GetView(), focusedText ? focusedTextBackground_ : textBackground_, true);
  ShowIcon(look);
  ShowStateIcon(look);
}
