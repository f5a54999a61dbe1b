#include "gui/widgets/two_way_toggle.h"

#include <algorithm>
#include <cstring>

#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"

namespace {

constexpr UINTN kNameBytes = 16;
constexpr UINTN kLabelTextBytes = 100;

Ref<CTextElement> MakeLabel(CViewElement* parent) {
  auto* label = new CTextElement(parent);
  Ref<CTextElement> held(label);
  label->Release();  // its view and the toggle keep it
  label->FontSize = static_cast<INT32>(CTwoWayToggle::kLabelFontSize * gUiScaleY);
  label->GetView()->SetForegroundColor(CTwoWayToggle::kLabelColor);
  label->GetView()->SetAutoSize(true);
  label->GetView()->SetAutoHeight(true);
  return held;
}

CHAR16* CopyLabelText(const char16_t* text) {
  auto* copy = static_cast<CHAR16*>(PoolAllocZeroed(kLabelTextBytes));
  if (copy == nullptr) return nullptr;
  const UINTN length = WideStrLen(text);
  std::memcpy(copy, text, std::min(length, kLabelTextBytes / sizeof(CHAR16) - 1) * sizeof(CHAR16));
  return copy;
}

}  // namespace

// Names by look, files and ids as the style tables number them.
const CTwoWayToggle::PICTURE_SLOTS CTwoWayToggle::kLooks[TOGGLE_LOOK_COUNT] = {
    {{0, 1}, {0, 1}, {0, 1}},  // normal: 501/502, 539/540, 549/550
    {{2, 3}, {2, 3}, {2, 3}},  // disabled: 503/504, 541/542, 551/552
    {{4, 5}, {4, 5}, {6, 7}},  // hover: 505/506, 543/544, 555/556
    {{6, 7}, {8, 9}, {8, 9}},  // focused: 507/508, 547/548, 557/558
    {{8, 9}, {6, 7}, {4, 5}},  // hover and focused: 509/510, 545/546, 553/554
};

CTwoWayToggle::CTwoWayToggle(CViewElement* parent) : CControl(parent) {
  for (EFI_GUID& file : files_) file = kUiImageResourceGuid;
  imageView_ = new CViewElement(GetClientView());
  imageView_->SetVisible(true);
  leftLabel_ = MakeLabel(imageView_);
  rightLabel_ = MakeLabel(imageView_);
  command_ = new CToggleCommand(this);
}

CTwoWayToggle::~CTwoWayToggle() {
  command_->Release();
  FreeLabelTexts();
  for (void*& name : names_) FreePoolAndClear(&name);
}

// The labels must never show a freed text.
void CTwoWayToggle::FreeLabelTexts() {
  for (CTextElement* label : {leftLabel_.Get(), rightLabel_.Get()}) {
    if (label->GetView() != nullptr) label->SetText(nullptr, 0);
  }
  FreePoolAndClear(&leftText_);
  FreePoolAndClear(&rightText_);
}

// Layout ----------------------------------------------------------------------------------------

void CTwoWayToggle::OnXChanged() {
  imageView_->SetX(0);
  if (!HasLabels()) return;
  const INT32 width = imageView_->GetWidth();
  leftLabel_->GetView()->SetX(width / 4 - leftLabel_->GetView()->GetWidth() / 2);
  rightLabel_->GetView()->SetX(3 * width / 4 - rightLabel_->GetView()->GetWidth() / 2);
}

void CTwoWayToggle::OnYChanged() {
  imageView_->SetY(0);
  if (!HasLabels()) return;
  const INT32 height = imageView_->GetHeight();
  for (CTextElement* label : {leftLabel_.Get(), rightLabel_.Get()})
    label->GetView()->SetY(height / 2 - label->GetView()->GetHeight() / 2);
}

void CTwoWayToggle::OnWidthChanged() {
  CControl::OnWidthChanged();
  imageView_->SetWidth(GetClientView()->GetWidth());
  // The labels size themselves to their texts; their places follow the new halves.
  OnXChanged();
}

void CTwoWayToggle::OnHeightChanged() {
  CControl::OnHeightChanged();
  imageView_->SetHeight(GetClientView()->GetHeight());
  OnYChanged();
}

// Attributes and value --------------------------------------------------------------------------

void CTwoWayToggle::ApplyToggleAttribute(const ATTRIBUTE_RECORD& attribute) {
  const UINT32 id = attribute.Id;
  if (id == ATTR_TOGGLE_MODE) {
    mode_ = attribute.ValueAs<UINT8>();
  } else if (id >= ATTR_TOGGLE_NAME_FIRST && id < ATTR_TOGGLE_NAME_FIRST + kPictures) {
    void*& name = names_[id - ATTR_TOGGLE_NAME_FIRST];
    FreePoolAndClear(&name);
    name = PoolAllocZeroed(kNameBytes);
    if (name != nullptr) std::memcpy(name, attribute.Value(), std::min<UINTN>(attribute.Length, kNameBytes));
  } else if (id >= ATTR_TOGGLE_GUID_FIRST && id < ATTR_TOGGLE_GUID_FIRST + kPictures) {
    files_[id - ATTR_TOGGLE_GUID_FIRST] = attribute.ValueAs<EFI_GUID>();
  } else if (id >= ATTR_TOGGLE_ID_FIRST && id < ATTR_TOGGLE_ID_FIRST + kPictures) {
    ids_[id - ATTR_TOGGLE_ID_FIRST] = attribute.ValueAs<UINT16>();
  }
}

// A look's pictures count as given when each value has a name or an id; once given, they stay.
void CTwoWayToggle::UpdatePresentFlags() {
  auto given = [this](TOGGLE_LOOK look) {
    const PICTURE_SLOTS& slots = kLooks[look];
    return (names_[slots.Name[0]] != nullptr || ids_[slots.Id[0]] != 0) &&
           (names_[slots.Name[1]] != nullptr || ids_[slots.Id[1]] != 0);
  };
  disabledPictures_ = disabledPictures_ || given(TOGGLE_LOOK_DISABLED);
  hoverPictures_ = hoverPictures_ || given(TOGGLE_LOOK_HOVER);
}

void CTwoWayToggle::MakeLabelTexts(const char16_t* left, const char16_t* right) {
  if (leftText_ == nullptr) leftText_ = CopyLabelText(left);
  if (rightText_ == nullptr) rightText_ = CopyLabelText(right);
}

void CTwoWayToggle::ShowLabelTexts() {
  if (leftText_ != nullptr) leftLabel_->SetText(leftText_, static_cast<UINT32>(WideStrLen(leftText_)));
  if (rightText_ != nullptr) rightLabel_->SetText(rightText_, static_cast<UINT32>(WideStrLen(rightText_)));
  OnXChanged();
  OnYChanged();
}

void CTwoWayToggle::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* a = list; a != nullptr; a = a->Next) {
    ApplyToggleAttribute(*a);
    UpdatePresentFlags();
  }
  const bool labels = HasLabels();
  leftLabel_->GetView()->SetVisible(labels);
  rightLabel_->GetView()->SetVisible(labels);
  if (!labels) return;
  if (mode_ == TOGGLE_ON_OFF)
    MakeLabelTexts(u"On", u"Off");
  else
    MakeLabelTexts(u"PWM", u"DC");
  ShowLabelTexts();
  UpdateVisualState();
  OnWidthChanged();
  OnHeightChanged();
}

// The pictures follow the value at the page's next SetState.
void CTwoWayToggle::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  if (value == nullptr) return;
  value_ = length > 0 && *static_cast<const UINT8*>(value) != 0;
  if (!HasLabels()) return;
  if (mode_ == TOGGLE_ON_OFF)
    MakeLabelTexts(u"ON", u"OFF");
  else
    MakeLabelTexts(u"PWM", u"DC");
  ShowLabelTexts();
}

void CTwoWayToggle::SetState(INT32 state) {
  CControl::SetState(state);
  imageView_->SetVisible(state != CONTROL_HIDDEN);
  if (state != CONTROL_HIDDEN) UpdateVisualState();
}

// Input -----------------------------------------------------------------------------------------

void CTwoWayToggle::Notify(UINT32 code, INT32 parameter) {
  if (GetCallback() == nullptr || !GetView()->GetFocusable()) return;
  const void* binding = GetBindingData();
  if (code != TOGGLE_EVENT_REQUEST && (binding == nullptr || binding == NoBindingData())) return;
  WIDGET_EVENT event = {code};
  InvokeCallback(&event, &parameter);
}

void CTwoWayToggle::Request(INT32 value) { Notify(TOGGLE_EVENT_REQUEST, value); }
void CTwoWayToggle::Activate() { command_->Invoke(value_ ? 0 : 1); }

// Only a click on the segment that is not chosen asks for a change; the middle belongs to
// neither.
void CTwoWayToggle::OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)y, (void)buttons, (void)hit;
  if (GetState() != CONTROL_NORMAL) return;
  const INT32 middle = GetView()->GetWidth() / 2;
  const bool otherSide = value_ ? x > middle : x < middle;
  if (otherSide) Activate();
}

void CTwoWayToggle::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL || GetHover()) return;
  Ref<CUiObject> hold(this);
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateVisualState();
  Notify(TOGGLE_EVENT_POINTER_ENTER, 0);
}

void CTwoWayToggle::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL) return;
  Ref<CUiObject> hold(this);
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateVisualState();
  Notify(TOGGLE_EVENT_POINTER_LEAVE, 1);
}

bool CTwoWayToggle::OnAction(UINT32 action) {
  if (action != ACTION_SELECT) return CControl::OnAction(action);
  Ref<CUiObject> hold(this);
  Activate();
  return true;
}

void CTwoWayToggle::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}

void CTwoWayToggle::OnFocusLost() {
  CControl::OnFocusLost();
  UpdateVisualState();
}

// Looks -----------------------------------------------------------------------------------------

bool CTwoWayToggle::ShowLook(TOGGLE_LOOK look, bool needIds) {
  const PICTURE_SLOTS& slots = kLooks[look];
  const UINT32 side = value_ ? 0 : 1;
  imageView_->SetImageVisible(true);
  if (names_[slots.Name[0]] != nullptr && names_[slots.Name[1]] != nullptr) {
    imageView_->SetImageFromCache(static_cast<const EFI_GUID*>(names_[slots.Name[side]]), 0);
    return true;
  }
  if (needIds && (ids_[slots.Id[0]] == 0 || ids_[slots.Id[1]] == 0)) return false;
  if (ids_[slots.Id[side]] == 0) return false;
  imageView_->SetImageFromCache(&files_[slots.File[side]], ids_[slots.Id[side]]);
  return true;
}

void CTwoWayToggle::SetLabelColor(UINT32 argb) {
  if (argb == 0) return;
  for (CTextElement* label : {leftLabel_.Get(), rightLabel_.Get()}) {
    if (label->GetView()->GetForegroundColor() != argb) label->GetView()->SetForegroundColor(argb);
  }
}

void CTwoWayToggle::UpdateVisualState() {
  const bool hover = GetHover();
  const bool focused = GetFocused();
  if (GetState() == CONTROL_DISABLED) {
    if (disabledPictures_) ShowLook(TOGGLE_LOOK_DISABLED, false);
    return SetLabelColor(WidgetColorB);
  }
  if (hover && focused) {
    // Without pictures of its own the focused look stands in.
    if (!ShowLook(TOGGLE_LOOK_HOVER_FOCUSED, true)) ShowLook(TOGGLE_LOOK_FOCUSED, false);
    return SetLabelColor(WidgetColorD);
  }
  if (hover && hoverPictures_) {
    ShowLook(TOGGLE_LOOK_HOVER, false);
    return SetLabelColor(WidgetColorC);
  }
  if (focused) {
    ShowLook(TOGGLE_LOOK_FOCUSED, false);
    return SetLabelColor(WidgetColorA);
  }
  ShowNormalLook();
  SetLabelColor(TextColor);
}

// A single normal name serves both values.
void CTwoWayToggle::ShowNormalLook() {
  const PICTURE_SLOTS& slots = kLooks[TOGGLE_LOOK_NORMAL];
  imageView_->SetImageVisible(true);
  if (value_ && names_[slots.Name[0]] != nullptr)
    return imageView_->SetImageFromCache(static_cast<const EFI_GUID*>(names_[slots.Name[0]]), 0);
  if (names_[slots.Name[1]] != nullptr)
    return imageView_->SetImageFromCache(static_cast<const EFI_GUID*>(names_[slots.Name[1]]), 0);
  const UINT32 side = value_ ? 0 : 1;
  if (ids_[slots.Id[side]] != 0) imageView_->SetImageFromCache(&files_[slots.File[side]], ids_[slots.Id[side]]);
}
