#include "gui/widgets/edit_box.h"

#include <algorithm>

#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "core/support/secret.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/page_services.h"

// Limits ------------------------------------------------------------------------------------------

bool IsNumericValueType(UINT32 type) { return NumericValueWidth(type) != 0; }

UINT32 NumericValueWidth(UINT32 type) {
  switch (type) {
    case VALUE_U8:
    case VALUE_I8: return 1;
    case VALUE_U16:
    case VALUE_I16: return 2;
    case VALUE_U32:
    case VALUE_I32: return 4;
    case VALUE_U64:
    case VALUE_I64: return 8;
    default: return 0;
  }
}

namespace {

bool IsSignedType(UINT32 type) { return type >= VALUE_I8 && type <= VALUE_I64; }

// A limit of the descriptor's width, widened by the sign of the value type.
template <typename T>
UINT64 Widen(T value, bool isSigned) {
  using S = std::make_signed_t<T>;
  return isSigned ? static_cast<UINT64>(static_cast<INT64>(static_cast<S>(value))) : static_cast<UINT64>(value);
}

template <typename T>
void ReadRange(const void* descriptor, bool isSigned, NUMERIC_LIMITS* limits) {
  const auto* range = static_cast<const VALUE_DESC_RANGE<T>*>(descriptor);
  limits->Minimum = Widen(range->Minimum, isSigned);
  limits->Maximum = Widen(range->Maximum, isSigned);
  limits->Step = range->Step;
  limits->Base = range->Base;
  limits->Signed = isSigned;
}

bool Below(UINT64 a, UINT64 b, bool isSigned) {
  return isSigned ? static_cast<INT64>(a) < static_cast<INT64>(b) : a < b;
}

// Characters that a number of the base takes; lower-case hexadecimal digits become upper case.
CHAR16 NumberCharacter(CHAR16 c, UINT8 base) {
  if (c >= u'0' && c <= u'9') return c;
  if (base != kBaseHexadecimal) return 0;
  if (c >= u'A' && c <= u'F') return c;
  if (c >= u'a' && c <= u'f') return static_cast<CHAR16>(c - u'a' + u'A');
  return 0;
}

void WipeText(CHAR16* text, UINTN characters) {
  if (text != nullptr) MemWipe(text, characters * sizeof(CHAR16));
}

}  // namespace

bool ReadNumericLimits(const void* descriptor, UINT32 valueType, NUMERIC_LIMITS* limits) {
  if (descriptor == nullptr) return false;
  const bool isSigned = IsSignedType(valueType);
  switch (*static_cast<const UINT32*>(descriptor)) {
    case VALUE_DESC_I8:
    case VALUE_DESC_U8: ReadRange<UINT8>(descriptor, isSigned, limits); return true;
    case VALUE_DESC_I16:
    case VALUE_DESC_U16: ReadRange<UINT16>(descriptor, isSigned, limits); return true;
    case VALUE_DESC_I32:
    case VALUE_DESC_U32: ReadRange<UINT32>(descriptor, isSigned, limits); return true;
    case VALUE_DESC_I64:
    case VALUE_DESC_U64: ReadRange<UINT64>(descriptor, isSigned, limits); return true;
    default: return false;
  }
}

void EntryLengthLimits(const void* descriptor, UINT32 type, UINT16* minimum, UINT16* maximum, UINT8* base) {
  *minimum = *maximum = 0;
  NUMERIC_LIMITS limits{};
  if (IsNumericValueType(type)) {
    if (!ReadNumericLimits(descriptor, type, &limits)) return;
    *base = limits.Base;
    // The longer limit sets the room (-100..100 needs four characters); the range check on
    // Enter decides the rest, so a number needs one digit at least.
    const UINT32 low = BoundValueDigitCount(&limits.Minimum, limits.Base, limits.Signed ? VALUE_I64 : VALUE_U64);
    const UINT32 high = BoundValueDigitCount(&limits.Maximum, limits.Base, limits.Signed ? VALUE_I64 : VALUE_U64);
    *maximum = static_cast<UINT16>(std::max(low, high));
    *minimum = *maximum != 0 ? 1 : 0;
    return;
  }
  if ((type == VALUE_TEXT || type == VALUE_PASSWORD) && descriptor != nullptr &&
      *static_cast<const UINT32*>(descriptor) == VALUE_DESC_PLAIN) {
    const auto* plain = static_cast<const VALUE_DESC_PLAIN_RECORD*>(descriptor);
    *minimum = plain->Minimum;
    *maximum = plain->Maximum;
  }
}

// Construction and attributes ---------------------------------------------------------------------

CEditBox::CEditBox(CViewElement* parent) : CControl(parent) {
  label_ = new CTextElement(GetClientView());
  label_->Release();  // its view keeps it
  label_->FontSize = static_cast<INT32>(gUiScaleY * kFontSize);
  label_->VerticalPlacement = 0;
  FrameColor = StateForeground[0];
  FillColor = kResting;
  CViewElement* view = GetView();
  view->SetAuxFlag2(true);
  view->SetAuxFlag3(true);
  view->SetAutoSizePadding(true);
}

CEditBox::~CEditBox() {
  label_ = nullptr;  // gone with the views, before the control
  FreeBuffers();
  FreeDisplayText();
  // The control base frees the bound value; a password is wiped first.
  if (IsPassword() && GetBoundValue() != nullptr) MemWipe(GetBoundValue(), GetBoundLength());
}

CViewElement* CEditBox::GetClientContainer() { return label_->GetView(); }

bool CEditBox::IsText() const { return GetValueType() == VALUE_TEXT; }

void CEditBox::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    if (attribute->Id == ATTR_EDIT_TEXT_VERTICAL_ALIGN) label_->VerticalPlacement = attribute->ValueAs<UINT8>();
    if (attribute->Id == ATTR_EDIT_LABEL_X) label_->GetView()->SetX(attribute->ValueAs<INT32>());
    if (attribute->Id == ATTR_EDIT_COMMIT_ON_LEAVE) commitOnLeave_ = true;
  }
  label_->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
  if (WidgetValueJ != 0) label_->FontSize = static_cast<INT32>(WidgetValueJ);
  if (TextColor != 0) label_->GetView()->SetForegroundColor(TextColor);
  if (BackgroundColor == 0) BackgroundColor = GetView()->GetBackgroundColor();
}

void CEditBox::SetValueType(UINT32 type) {
  CControl::SetValueType(type);
  if (GetValueDescriptor() == nullptr) return;
  EntryLengthLimits(GetValueDescriptor(), type, &minLength_, &maxLength_, &base_);
}

// Buffers -----------------------------------------------------------------------------------------

// The label lets go of a buffer before it is freed; a password's buffers are wiped.
void CEditBox::FreeBuffers() {
  if (label_ != nullptr) label_->SetText(nullptr, 0);
  const UINTN characters = UINTN{maxLength_} + 1;
  if (IsPassword()) {
    WipeText(edit_, characters);
    WipeText(maskBuffer_, characters);
  }
  FreePoolAndClear(&edit_);
  FreePoolAndClear(&maskBuffer_);
  length_ = 0;
}

void CEditBox::FreeDisplayText() {
  if (label_ != nullptr) label_->SetText(nullptr, 0);
  if (IsPassword()) WipeText(displayText_, TextLength(displayText_));
  FreePoolAndClear(&displayText_);
}

void CEditBox::TakeDisplayText(CHAR16* text) {
  FreeDisplayText();
  displayText_ = text;
}

const CHAR16* CEditBox::GetShownText() const { return IsPassword() ? maskBuffer_ : edit_; }

void CEditBox::Refill() {
  if (edit_ == nullptr) return;
  length_ = 0;
  if (displayText_ == nullptr) return;
  length_ = static_cast<UINT16>(TextLength(displayText_, maxLength_));
  for (UINT16 i = 0; i < length_; ++i) {
    edit_[i] = displayText_[i];
    if (maskBuffer_ != nullptr) maskBuffer_[i] = mask_;
  }
}

// Terminates the buffers at the length and shows them (a password only as its mask).
void CEditBox::Show() {
  if (edit_ == nullptr) return;
  edit_[length_] = 0;
  if (maskBuffer_ != nullptr) maskBuffer_[length_] = 0;
  if (label_ == nullptr) return;
  const CHAR16* shown = GetShownText();
  label_->SetText(shown, shown != nullptr ? length_ : 0);
}

void CEditBox::Bind(void* value, UINTN length) {
  if (IsPassword() && GetBoundValue() != nullptr && GetBoundValue() != value)
    MemWipe(GetBoundValue(), GetBoundLength());
  CControl::Bind(value, length);
  FreeBuffers();
  if (value != nullptr) {
    CHAR16* text = nullptr;
    BoundValueToText(value, &text, GetValueType(), base_);
    TakeDisplayText(text);
    if (maxLength_ != 0) {
      const UINTN bytes = (UINTN{maxLength_} + 1) * sizeof(CHAR16);
      edit_ = static_cast<CHAR16*>(PoolAllocZeroed(bytes));
      if (IsPassword()) maskBuffer_ = static_cast<CHAR16*>(PoolAllocZeroed(bytes));
      if (IsPassword() && maskBuffer_ == nullptr) FreePoolAndClear(&edit_);
      Refill();
    }
  }
  if (edit_ != nullptr) {
    Show();
  } else if (!IsPassword() && label_ != nullptr) {
    label_->SetText(displayText_, TextLength(displayText_));
  }
  FitToLabel();
}

void CEditBox::FitToLabel() {
  if (label_ == nullptr) return;
  CViewElement* view = GetView();
  const CViewElement* labelView = label_->GetView();
  if (labelView->GetAutoHeight()) view->SetHeight(labelView->GetHeight() + 2 * GetClientInsetY());
  if (labelView->GetAutoWidth()) view->SetWidth(labelView->GetWidth() + 2 * GetClientInsetX());
}

// Keys ----------------------------------------------------------------------------------------------

// The page may take the field off the screen while it hears of it: its views, and the label
// with them, are then gone, and the field only tidies its own buffers from here on.
void CEditBox::Report(UINT32 code, void* parameter) {
  WIDGET_EVENT event{code};
  InvokeCallback(&event, parameter);
  if (GetView() == nullptr) label_ = nullptr;
}

bool CEditBox::OnAction(UINT32 action) {
  // A report may rebind the field or rebuild the page: the field lives until the key is done.
  Ref<CUiObject> keep(this);
  const bool consumed = HandleAction(action);
  if (consumed) Show();
  return consumed;
}

bool CEditBox::HandleAction(UINT32 action) {
  switch (action) {
    case ACTION_LEFT:
    case ACTION_RIGHT:
    case ACTION_UP:
    case ACTION_DOWN:
    case ACTION_NEXT: return CControl::OnAction(action);
    case ACTION_SELECT: {
      const bool consumed = Commit();
      if (gWidgetPageServices.HideEntryKeyboard != nullptr) gWidgetPageServices.HideEntryKeyboard();
      editing_ = false;
      return consumed;
    }
    case ACTION_PLUS:
    case ACTION_MINUS:
      if (IsNumericValueType(GetValueType())) {
        StepNumber(action == ACTION_PLUS);
        return false;
      }
      if (IsText() && commitOnLeave_) {
        gEditStepKeyFlags = action == ACTION_PLUS ? kEditStepPlus : kEditStepMinus;
        const bool consumed = Commit();
        gEditStepKeyFlags = 0;
        editing_ = false;
        return consumed;
      }
      return AddCharacter(action, GetKeyChar(), !editing_ && commitOnLeave_);
    case ACTION_BACKSPACE: return Backspace();
    case ACTION_SPACE:
      if (!IsText() || edit_ == nullptr || length_ >= maxLength_) return false;
      return AddCharacter(action, u' ', false);
    default: break;
  }
  const bool room = edit_ != nullptr && length_ < maxLength_;
  const bool replace = edit_ != nullptr && !editing_ && commitOnLeave_;
  if (GetKeyScanCode() == 0 && (room || replace)) return AddCharacter(action, GetKeyChar(), replace);
  return CControl::OnAction(action);
}

bool CEditBox::AddCharacter(UINT32 action, CHAR16 c, bool replace) {
  if (c == 0 || edit_ == nullptr) return false;
  if (IsNumericValueType(GetValueType())) {
    // Only digits reach a number; anything else changes nothing, not even the old value.
    c = NumberCharacter(c, base_);
    if (c == 0) return true;
  }
  Report(kEventAboutToChange, nullptr);
  if (edit_ == nullptr) return true;  // the report rebound the field to nothing
  if (replace) length_ = 0;
  editing_ = true;
  if (IsPassword()) {
    CHAR16 offered = c;
    Report(action, &offered);
    if (edit_ == nullptr) return true;
    if (offered == 0 || offered == kRejected) return true;
    c = offered;
  }
  if (length_ >= maxLength_) return true;
  if (maskBuffer_ != nullptr) maskBuffer_[length_] = mask_;
  edit_[length_++] = c;
  return true;
}

bool CEditBox::Backspace() {
  if (edit_ == nullptr || length_ == 0) return false;
  if (!editing_) Report(kEventAboutToChange, nullptr);
  if (edit_ == nullptr || length_ == 0) return true;
  --length_;
  editing_ = true;
  if (IsPassword()) {
    CHAR16 backspace = kBackspace;
    Report(ACTION_BACKSPACE, &backspace);
  }
  return true;
}

void CEditBox::StepNumber(bool up) {
  if (displayText_ == nullptr) return;
  NUMERIC_LIMITS limits{};
  if (!ReadNumericLimits(GetValueDescriptor(), GetValueType(), &limits)) return;
  Report(kEventAboutToChange, nullptr);
  if (displayText_ == nullptr) return;
  void* raw = nullptr;
  TextToBoundValue(displayText_, &raw, GetValueType(), base_);
  if (raw == nullptr) return;
  UINT64 value = *static_cast<UINT64*>(raw);
  FreePool(raw);
  const UINT64 next = up ? value + limits.Step : value - limits.Step;
  // The step is taken only when it stays inside the range (and does not wrap around).
  if (up && !Below(next, value, limits.Signed) && !Below(limits.Maximum, next, limits.Signed)) value = next;
  if (!up && !Below(value, next, limits.Signed) && !Below(next, limits.Minimum, limits.Signed)) value = next;
  CHAR16* text = nullptr;
  BoundValueToText(&value, &text, GetValueType(), base_);
  if (text == nullptr) return;
  if (TextLength(text) > maxLength_) {
    FreePool(text);
    return;
  }
  TakeDisplayText(text);
  Refill();
  Show();
  if (commitOnLeave_) {
    Commit();
    editing_ = false;
  }
}

// Commit --------------------------------------------------------------------------------------------

bool CEditBox::Commit() {
  if (edit_ == nullptr) return false;
  edit_[length_] = 0;
  if (IsPassword()) return CommitPassword();
  if (IsNumericValueType(GetValueType())) {
    CommitNumber();
  } else {
    CommitText();
  }
  return true;
}

// Enter in a password moves on to the next field; only the entry page's own field reports it.
bool CEditBox::CommitPassword() {
  bool consumed = false;
  CViewElement* view = GetView();
  Ref<CViewElement> keep(view);
  for (CViewElement* ancestor = view->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
    if (ancestor->OnAction(ACTION_DOWN)) {
      consumed = true;
      break;
    }
  }
  const auto* data = static_cast<const UINT32*>(GetBindingData());
  if (data != nullptr && GetBindingData() != NoBindingData() && data[1] == kPasswordEntryTypeId && edit_ != nullptr)
    Report(kEventValueEntered, edit_);
  return consumed;
}

void CEditBox::CommitText() {
  if (length_ >= minLength_ && length_ <= maxLength_) {
    Report(kEventValueEntered, edit_);
    return;
  }
  Refill();
}

void CEditBox::CommitNumber() {
  NUMERIC_LIMITS limits{};
  void* raw = nullptr;
  const bool known = ReadNumericLimits(GetValueDescriptor(), GetValueType(), &limits);
  TextToBoundValue(edit_, &raw, GetValueType(), base_);
  const bool inRange = known && raw != nullptr && length_ >= minLength_ &&
                       !Below(*static_cast<UINT64*>(raw), limits.Minimum, limits.Signed) &&
                       !Below(limits.Maximum, *static_cast<UINT64*>(raw), limits.Signed);
  if (!inRange) {
    FreePool(raw);
    RefuseNumber();
    return;
  }
  UINT64 value = *static_cast<UINT64*>(raw);
  FreePool(raw);
  if (limits.Step != 0 && (value - limits.Minimum) % limits.Step != 0) {
    value -= (value - limits.Minimum) % limits.Step;  // down to the grid point below
    CHAR16* text = nullptr;
    BoundValueToText(&value, &text, GetValueType(), base_);
    if (text != nullptr && TextLength(text) <= maxLength_) {
      TakeDisplayText(text);
      Refill();
      Show();
    } else {
      FreePool(text);
    }
  }
  editing_ = false;
  if (GetCallback() == nullptr || !GetView()->GetFocusable()) return;
  UINT64 entered = 0;
  void* reread = nullptr;
  TextToBoundValue(edit_, &reread, GetValueType(), base_);
  if (reread == nullptr) return;
  entered = *static_cast<UINT64*>(reread);
  FreePool(reread);
  // In the width of the value type: the low bytes on this little-endian machine.
  auto* reported = static_cast<UINT8*>(PoolAllocZeroed(sizeof(UINT64)));
  if (reported == nullptr) return;
  for (UINT32 i = 0; i < NumericValueWidth(GetValueType()); ++i) reported[i] = static_cast<UINT8>(entered >> (8 * i));
  Report(kEventValueEntered, reported);
  FreePool(reported);
  // The callback may have rebound the field: its buffers are read again.
  if (edit_ == nullptr) return;
  const UINT32 length = TextLength(edit_);
  auto* copy = static_cast<CHAR16*>(PoolAllocZeroed((length + 1) * sizeof(CHAR16)));
  if (copy == nullptr) return;
  for (UINT32 i = 0; i < length; ++i) copy[i] = edit_[i];
  TakeDisplayText(copy);
}

void CEditBox::RefuseNumber() {
  Ref<CUiObject> keep(this);
  if (gWidgetPageServices.ShowMessageBox != nullptr)
    gWidgetPageServices.ShowMessageBox(kStringErrorTitle, kStringInvalidInputRange);
  if (gWidgetPageServices.ShowCurrentPage != nullptr) gWidgetPageServices.ShowCurrentPage(GetBindingData());
  if (GetView() == nullptr) label_ = nullptr;
  editing_ = false;
  Refill();
}

// Pointer, focus and looks ------------------------------------------------------------------------

void CEditBox::OnClick(INT32, INT32, UINT32, CViewElement*) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return;
  UINT32 layout = ENTRY_KEYBOARD_OTHER;
  if (IsText() || IsPassword()) {
    layout = ENTRY_KEYBOARD_TEXT;
  } else if (base_ == kBaseSignedDecimal || base_ == kBaseUnsignedDecimal) {
    layout = ENTRY_KEYBOARD_DECIMAL;
  } else if (base_ == kBaseHexadecimal) {
    layout = ENTRY_KEYBOARD_HEXADECIMAL;
  }
  if (gWidgetPageServices.ShowEntryKeyboard != nullptr) gWidgetPageServices.ShowEntryKeyboard(layout);
  UpdateVisualState();
}

void CEditBox::OnPointerUpElsewhere(INT32, INT32, UINT32, CViewElement*) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return;
  Ref<CUiObject> keep(this);
  const bool keyboardWindow =
      gWidgetPageServices.EntryKeyboardWindowShowing != nullptr && gWidgetPageServices.EntryKeyboardWindowShowing();
  if (!keyboardWindow && gWidgetPageServices.HideEntryKeyboard != nullptr) gWidgetPageServices.HideEntryKeyboard();
  if (commitOnLeave_ && editing_) {
    Commit();
    editing_ = false;
    Show();
  }
  UpdateVisualState();
}

void CEditBox::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}

void CEditBox::OnFocusLost() {
  Ref<CUiObject> keep(this);
  CControl::OnFocusLost();
  if (edit_ != nullptr && length_ == 0 && displayText_ != nullptr) {
    Refill();
    Show();
  }
  if (commitOnLeave_ && editing_) {
    Commit();
    editing_ = false;
    Show();
  }
  UpdateVisualState();
  if (gWidgetPageServices.HideEntryKeyboard != nullptr) gWidgetPageServices.HideEntryKeyboard();
}

void CEditBox::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverStart(this, x, y, buttons, hit);
}
void CEditBox::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverEnd(this, x, y, buttons, hit);
}
void CEditBox::SetState(INT32 state) { ControlSetStateCommon(this, state); }

void CEditBox::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  if (label_ != nullptr && !label_->GetView()->GetAutoWidth()) label_->GetView()->SetWidth(client->GetWidth());
}

void CEditBox::OnHeightChanged() {
  CViewElement* client = GetClientView();
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  if (label_ != nullptr && !label_->GetView()->GetAutoHeight()) label_->GetView()->SetHeight(client->GetHeight());
}

void CEditBox::UpdateVisualState() {
  if (label_ == nullptr || GetView() == nullptr) return;
  UINT32 background = BackgroundColor;
  UINT32 text = TextColor;
  UINT32 frame = 0;
  bool normal = false;
  if (GetState() == CONTROL_DISABLED) {
    background = WidgetColorF;
    text = WidgetColorB;
    frame = 2;
  } else if (GetHover()) {
    background = WidgetColorG;
    text = WidgetColorC;
    frame = GetFocused() ? 4 : 3;
  } else if (GetFocused()) {
    background = WidgetColorE;
    text = WidgetColorA;
    frame = 1;
  } else {
    normal = true;
  }
  CViewElement* view = GetView();
  ApplyBackground(view, background, normal);
  ApplyTextColour(label_->GetView(), text);
  if (StateForeground[frame] != FrameColor || StateBackground[frame] != FillColor) {
    FrameColor = StateForeground[frame];
    FillColor = StateBackground[frame];
    view->Invalidate();
  }
}
