#include "gui/widgets/drop_down.h"

#include <algorithm>

#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/option_text.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/text_button.h"

namespace {

constexpr float kFlipGap = 3.0f;  // the list above keeps three gaps clear of the control
constexpr UINT32 kSavedNormal = 0, kSavedFocused = 1, kSavedDisabled = 2, kSavedHover = 3;
constexpr UINT32 kFrameNormal = 0, kFrameFocused = 1, kFrameDisabled = 2, kFrameHover = 3, kFrameHoverFocused = 4;

bool PassedToList(UINT32 id) {
  return id == ATTR_AUX_PAYLOAD_B || id == ATTR_WIDGET_VALUE_J || id == ATTR_WIDGET_COLOR_A + 1 ||
         (id >= ATTR_LIST_COLOUR_FIRST && id <= ATTR_LIST_COLOUR_LAST);
}

const VALUE_DESC_OPTIONS_RECORD* Options(const COptionList* list) {
  const auto* options = static_cast<const VALUE_DESC_OPTIONS_RECORD*>(list->GetValueDescriptor());
  if (options == nullptr || list->GetValueKind() != VALUE_DESC_OPTIONS || options->Options == nullptr) return nullptr;
  return options;
}

}  // namespace

CDropDown::CDropDown(CViewElement* parent) : CControl(parent) {
  CViewElement* view = GetView();
  CViewElement* client = GetClientView();
  client->SetClipChildren(false);
  view->SetAuxFlag2(true);
  view->SetAuxFlag3(true);
  view->SetAutoSizePadding(true);
  FrameColor = 0xFFFFFFFF;

  label_ = new CTextElement(client);
  label_->Release();  // its view keeps it
  label_->FontSize = static_cast<INT32>(gUiScaleY * kFontSize);
  label_->VerticalPlacement = 1;
  label_->MultiLine = 0;
  label_->WordWrap = 0;
  CViewElement* labelView = label_->GetView();
  labelView->SetAutoHeight(true);
  labelView->SetWidth(kLabelWidth);
  labelView->SetForegroundColor(kLabelColour);

  button_ = new CTextButton(client);
  button_->Release();  // its view keeps it
  button_->SetBindingData(this);
  button_->SetCallback(OnButtonEvent);

  list_ = new COptionList(view);
  list_->Release();  // its view keeps it
  list_->SetBindingData(this);
  list_->SetCallback(OnListEvent);
  CViewElement* listView = list_->GetView();
  listView->SendToBack();
  listView->SetVisible(false);
  listView->SetFocusable(false);
  listView->SetHitTestable(false);
  listView->SetHeight(0);
}

// The views, and with them the label, button and list, are gone before the control.
CDropDown::~CDropDown() {
  FreePoolAndClear(&displayText_);
  FreePropertyList(&listAttributes_);
  if (open_) gPageRefreshEnabled = 1;
}

CViewElement* CDropDown::GetClientContainer() { return label_->GetView(); }

// Attributes and placement ----------------------------------------------------------------------

void CDropDown::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  CViewElement* labelView = label_->GetView();
  CViewElement* buttonView = button_->GetView();
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    const auto word = attribute->ValueAs<INT32>();
    switch (attribute->Id) {
      case ATTR_WIDGET_VALUE_K: label_->VerticalPlacement = attribute->ValueAs<UINT8>(); break;
      case ATTR_IMAGE_NORMAL: button_->SetImage1(attribute->Length, attribute->Value(), 0); break;
      case ATTR_IMAGE_FOCUSED: button_->SetFocusedImage(attribute->Length, attribute->Value(), 0); break;
      case ATTR_IMAGE_HOVER: button_->SetHoverImage(attribute->Length, attribute->Value(), 0); break;
      case ATTR_DROP_DOWN_LABEL_X: labelView->SetX(word); break;
      case ATTR_DROP_DOWN_LABEL_RIGHT_MARGIN: label_->ExtraRightInset = word; break;
      case ATTR_FOCUSABLE:
        if (attribute->ValueAs<UINT8>() != 0) {
          buttonView->SetFocusable(true);
          list_->GetView()->SetFocusable(open_);
        }
        break;
      case ATTR_DROP_DOWN_FLIP_UP: flipUp_ = attribute->ValueAs<UINT8>() != 0; break;
      case ATTR_DROP_DOWN_BUTTON_HEIGHT: buttonView->SetHeight(word); break;
      case ATTR_DROP_DOWN_BUTTON_WIDTH: buttonView->SetWidth(word); break;
      default: break;
    }
  }
  PassListAttributes(list);
  label_->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
  if (WidgetValueJ != 0) label_->FontSize = static_cast<INT32>(WidgetValueJ);
  if (BackgroundColor != 0) labelView->SetBackgroundColor(BackgroundColor);
  PlaceParts();
  savedColours_[kSavedNormal] = TextColor;
  savedColours_[kSavedFocused] = WidgetColorA;
  savedColours_[kSavedDisabled] = WidgetColorB;
  savedColours_[kSavedHover] = WidgetColorC;
}

// The list's rows take the drop-down's fonts, disabled colour and list colours.
void CDropDown::PassListAttributes(const ATTRIBUTE_RECORD* list) {
  FreePropertyList(&listAttributes_);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    if (PassedToList(attribute->Id))
      PageNodeAddAttribute(&listAttributes_, attribute->Id, attribute->Length, attribute->Value());
  }
  if (listAttributes_ != nullptr) list_->ApplyAttributes(listAttributes_);
}

void CDropDown::PlaceParts() {
  CViewElement* view = GetView();
  CViewElement* labelView = label_->GetView();
  CViewElement* buttonView = button_->GetView();
  const INT32 d = view->GetAlignOffsetX();
  const INT32 width = view->GetWidth();
  labelView->SetWidth(width - 6 * d - buttonView->GetWidth());
  buttonView->SetX(width - 3 * d - buttonView->GetWidth());
  buttonView->SetY((view->GetHeight() - buttonView->GetHeight()) / 2 - view->GetAlignOffsetY());
  CViewElement* listView = list_->GetView();
  listView->SetX(0);
  listView->SetY(static_cast<INT32>(static_cast<float>(view->GetHeight()) + kListGap * gUiScaleY));
  listView->SetWidth(width);
  const VALUE_DESC_OPTIONS_RECORD* options = Options(list_);
  const INT32 rows =
      options != nullptr ? std::min<INT32>(static_cast<INT32>(options->OptionCount), COptionList::kMaxVisibleRows) : 0;
  listView->SetHeight(rows * labelView->GetHeight());
}

void CDropDown::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  if (label_ != nullptr && !label_->GetView()->GetAutoWidth()) label_->GetView()->SetWidth(client->GetWidth());
}

void CDropDown::OnHeightChanged() {
  CViewElement* client = GetClientView();
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  if (label_ != nullptr && !label_->GetView()->GetAutoHeight()) label_->GetView()->SetHeight(client->GetHeight());
}

// Shared value ------------------------------------------------------------------------------------

void CDropDown::SetValueType(UINT32 type) {
  CControl::SetValueType(type);
  list_->SetValueType(type);
}

void CDropDown::SetValueKind(UINT32 kind) {
  CControl::SetValueKind(kind);
  list_->SetValueKind(kind);
}

void CDropDown::SetValueDescriptor(void* descriptor) { list_->SetValueDescriptor(descriptor); }

void CDropDown::Bind(void* value, UINTN length) {
  list_->Bind(value, length);
  value = list_->GetBoundValue();
  const UINT32 type = GetValueType();
  const UINT32 index = value != nullptr && type == VALUE_OPTION_TEXT ? *static_cast<const UINT16*>(value) : 0;
  const VALUE_DESC_OPTIONS_RECORD* options = Options(list_);
  if (options == nullptr || index >= options->OptionCount || options->Options[index].Text == nullptr) return;
  const CHAR16* source = OverrideText != nullptr ? OverrideText : options->Options[index].Text;
  CHAR16* text = nullptr;
  BoundValueToText(source, &text, type, kBaseSignedDecimal);
  if (type == VALUE_OPTION_TEXT && ShowTag(options->OptionCount, options->Options)) {
    FreePool(text);
    return;
  }
  LabelTakeText(label_, &displayText_, text);
  ShowColouredOption(options->Options[index].Text);
}

// A tag in a display mode replaces the value by its own text in its colour, with no button.
bool CDropDown::ShowTag(UINT32 count, const VALUE_OPTION* options) {
  OPTION_TAG tag{};
  if (count != 3 || !ParseOptionTag(options[2].Text, &tag) || !tag.Display) {
    if (tagDisplay_) {
      TextColor = savedColours_[kSavedNormal];
      WidgetColorA = savedColours_[kSavedFocused];
      WidgetColorB = savedColours_[kSavedDisabled];
      WidgetColorC = savedColours_[kSavedHover];
    }
    tagDisplay_ = false;
    SetDecorated(true);
    button_->GetView()->SetVisible(GetState() != CONTROL_HIDDEN);
    return false;
  }
  ShowCopy(tag.Text, tag.Length);
  tagDisplay_ = true;
  TextColor = WidgetColorC = WidgetColorA = tag.Colour;
  SetDecorated(false);
  button_->GetView()->SetVisible(false);
  return true;
}

void CDropDown::ShowColouredOption(const CHAR16* text) {
  COLOURED_OPTION coloured{};
  if (!ParseColouredOption(text, &coloured) || coloured.Length == 0) return;
  ShowCopy(coloured.Text, coloured.Length);
  TextColor = WidgetColorA = WidgetColorC = WidgetColorD = coloured.TextColour;
  StateBackground[kFrameNormal] = StateBackground[kFrameFocused] = StateBackground[kFrameHoverFocused] =
      coloured.Background;
  UpdateVisualState();
}

// The label shows a copy: the option texts belong to the descriptor, which a new one frees.
void CDropDown::ShowCopy(const CHAR16* text, UINT32 length) {
  auto* copy = static_cast<CHAR16*>(PoolAllocZeroed((length + 1) * sizeof(CHAR16)));
  if (copy == nullptr) return;
  for (UINT32 i = 0; i < length; ++i) copy[i] = text[i];
  LabelTakeText(label_, &displayText_, copy);
}

void CDropDown::SetDecorated(bool decorated) {
  CViewElement* view = GetView();
  view->SetAutoSizePadding(decorated);
  view->SetAuxFlag2(decorated);
  view->Invalidate();
}

// Popup -------------------------------------------------------------------------------------------

// The container whose bottom edge the list must not cross: the second control above the
// drop-down, or the top of the tree.
CViewElement* CDropDown::ListBoundary() const {
  CViewElement* last = GetView();
  UINT32 found = 0;
  for (CViewElement* ancestor = GetView()->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
    last = ancestor;
    if (ancestor->GetOwner() != nullptr && ++found == 2) return ancestor;
  }
  return last;
}

void CDropDown::OpenPopup() {
  CViewElement* view = GetView();
  CViewElement* listView = list_->GetView();
  const INT32 gap = static_cast<INT32>(static_cast<float>(view->GetHeight()) + kListGap * gUiScaleY);
  listView->SetX(0);
  listView->SetY(gap);
  listView->SetVisible(true);
  listView->BringToFront();
  if (list_->WidgetColorA != 0) list_->MoveFocusRow(list_->SelectedIndex());
  listView->SetFocusable(true);
  listView->SetHitTestable(true);
  // Above its siblings, so that the list covers the rows below the control.
  for (CViewElement* ancestor = view; ancestor != nullptr; ancestor = ancestor->GetParent()) {
    if (ancestor->GetOwner() == nullptr) continue;
    ancestor->BringToFront();
    break;
  }
  if (flipUp_) {
    const CViewElement* boundary = ListBoundary();
    const INT32 listBottom = view->GetAbsoluteY() + gap + listView->GetHeight();
    if (listBottom > boundary->GetAbsoluteY() + boundary->GetHeight())
      listView->SetY(-listView->GetHeight() - static_cast<INT32>(kListGap * kFlipGap * gUiScaleY));
  }
  list_->ScrollFocusRowIntoView();
  open_ = true;
  gPageRefreshEnabled = 0;
}

void CDropDown::ClosePopup() {
  open_ = false;
  CViewElement* listView = list_->GetView();
  listView->SetVisible(false);
  listView->SendToBack();
  listView->SetFocusable(false);
  listView->SetHitTestable(false);
  CViewElement* parent = GetView()->GetParent();
  if (parent != nullptr && parent->GetLayout() != nullptr) parent->RequestLayout();
  if (CViewElement* owned = NearestOwnedAncestor(GetView())) {
    owned->Notify(NOTIFY_REORDER);
    owned->Notify(kNotifyDropDownClosed);
  }
  gPageRefreshEnabled = 1;
}

void CDropDown::OnButtonEvent(void* self, WIDGET_EVENT* event, void*) {
  auto* dropDown = static_cast<CDropDown*>(self);
  if (event->Code != kEventActivated) return;
  if (dropDown->open_) {
    dropDown->ClosePopup();
    return;
  }
  GetInputManager().SetFocus(dropDown->GetView());
  dropDown->OpenPopup();
}

void CDropDown::OnListEvent(void* self, WIDGET_EVENT* event, void* parameter) {
  auto* dropDown = static_cast<CDropDown*>(self);
  if (event->Code == kEventOptionChosen) {
    // The page may rebuild itself, and this drop-down with it, while it hears of the pick.
    Ref<CUiObject> keep(dropDown);
    if (dropDown->open_) dropDown->ClosePopup();
    dropDown->InvokeCallback(event, parameter);
  } else if (event->Code == kEventListCloseRequest && dropDown->open_) {
    dropDown->ClosePopup();
  }
}

// Input -------------------------------------------------------------------------------------------

bool CDropDown::OnAction(UINT32 action) {
  Ref<CUiObject> keep(this);
  if (!open_) {
    if (action == ACTION_SELECT) {
      OpenPopup();
      return true;
    }
    if (action == ACTION_PLUS || action == ACTION_MINUS) return list_->OnAction(action);
    return CControl::OnAction(action);
  }
  if (action == ACTION_LEFT || action == ACTION_RIGHT) {
    ClosePopup();
    return true;
  }
  return list_->OnAction(action);
}

void CDropDown::OnClick(INT32, INT32, UINT32, CViewElement*) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return;
  UpdateVisualState();
  if (open_) {
    ClosePopup();
  } else {
    OpenPopup();
  }
}

void CDropDown::OnPointerUpElsewhere(INT32, INT32, UINT32, CViewElement* hit) {
  if (!open_) return;
  if (hit != nullptr && (hit->IsWithin(button_->GetView()) || hit->IsWithin(list_->GetView()))) return;
  ClosePopup();
}

void CDropDown::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverStart(this, x, y, buttons, hit);
}
void CDropDown::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverEnd(this, x, y, buttons, hit);
}

void CDropDown::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}

void CDropDown::OnFocusLost() {
  CControl::OnFocusLost();
  if (open_) ClosePopup();
  UpdateVisualState();
}

// State and looks ---------------------------------------------------------------------------------

void CDropDown::SetState(INT32 state) {
  CControl::SetState(state);
  const bool shown = state != CONTROL_HIDDEN;
  CViewElement* listView = list_->GetView();
  GetView()->SetVisible(shown);
  label_->GetView()->SetVisible(shown);
  button_->GetView()->SetVisible(shown && !tagDisplay_);
  // A closed list stays hidden whatever the state; an open one stays on top.
  listView->SetVisible(shown && open_);
  listView->SetFocusable(shown && open_);
  if (!shown) {
    listView->SendToBack();
    return;
  }
  if (open_) listView->BringToFront();
  UpdateVisualState();
  button_->SetState(tagDisplay_ ? CONTROL_HIDDEN : state);
  SetDecorated(!tagDisplay_);
}

void CDropDown::UpdateVisualState() {
  UINT32 text = TextColor;
  UINT32 frame = kFrameNormal;
  const INT32 state = GetState();
  if (state == CONTROL_DISABLED && WidgetColorB != 0) {
    text = WidgetColorB;
    frame = kFrameDisabled;
  } else if (GetHover() && WidgetColorC != 0) {
    text = GetFocused() && WidgetColorD != 0 ? WidgetColorD : WidgetColorC;
    frame = GetFocused() ? kFrameHoverFocused : kFrameHover;
  } else if (GetFocused() && WidgetColorA != 0) {
    text = WidgetColorA;
    frame = kFrameFocused;
  }
  ApplyTextColour(label_->GetView(), text);
  bool changed = false;
  if (StateForeground[frame] != 0 && StateForeground[frame] != FrameColor) {
    FrameColor = StateForeground[frame];
    changed = true;
  }
  if (StateBackground[frame] != 0 && StateBackground[frame] != FillColor) {
    FillColor = StateBackground[frame];
    changed = true;
  }
  if (changed) GetView()->Invalidate();
}
