// TuiEditBox, a one-line text field with a backup for cancelling, and TuiNumeric, a NUMERIC
// question shown in hexadecimal, unsigned or signed decimal. + and - step the value within its
// range and store at once; typed digits replace the value and Enter stores them.
#include <algorithm>
#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/hooks/hooks.h"
#include "core/support/format.h"
#include "core/support/wide_string.h"
#include "core/variables/var_cache.h"
#include "textui/control_classes.h"
#include "textui/controls/controls.h"
#include "textui/controls/question.h"
#include "textui/draw.h"
#include "textui/message_box.h"
#include "textui/pages/frame.h"
#include "textui/pages/layout.h"
#include "textui/pages/page.h"
#include "textui/screen.h"
#include "textui/text_services.h"
#include "textui/text_width.h"
#include "uefi/hii/ifr.h"
#include "uefi/protocol/simple_text_input.h"

namespace {

constexpr UINT8 kDisplayMask = 0x30;
constexpr UINT8 kDisplayHex = 0x20;
constexpr UINT8 kDisplayUnsigned = 0x10;
constexpr UINTN kNumericFlagsOffset = offsetof(EFI_IFR_NUMERIC, Flags);
constexpr UINT16 kMinimumLength = 4;
constexpr UINT16 kCharactersPerByte = 3;
constexpr EFI_STRING_ID kErrorTitle = 0x47;
constexpr EFI_STRING_ID kInvalidRange = 0x4A;
constexpr UINTN kValueBytes = 16;

TuiEditBox* AsBox(TuiObject* object) { return static_cast<TuiEditBox*>(object); }
TuiNumeric* AsNumeric(TuiObject* object) { return static_cast<TuiNumeric*>(object); }

UINT16 StorageWidth(const TuiControl* control) { return IfrGetStorageWidth(control->Control.Opcode); }
UINTN TextBytes(const TuiEditBox* box) { return (UINTN{box->MaxLength} + 1) * sizeof(CHAR16); }

// --- the edit box

EFI_STATUS BoxDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  TuiEditBox* box = AsBox(object);
  FreePoolAndClear(&box->Text);
  FreePoolAndClear(&box->Backup);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS BoxInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiEditBox* box = AsBox(object);
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  box->Foreground = colors.Item[8];
  box->Background = colors.Item[7];
  box->FocusPromptForeground = colors.Item[10];
  box->PromptForeground = colors.Item[11];
  box->FocusFieldForeground = colors.Item[6];
  box->FocusFieldBackground = colors.Item[12];
  box->EditingForeground = colors.Item[13];
  box->LabelWidth = gTuiLabelColumnWidth;
  const UINT16 width = StorageWidth(box);
  if (box->MaxLength == 0)
    box->MaxLength = width < 2 ? kMinimumLength : static_cast<UINT16>(width * kCharactersPerByte);
  box->FieldWidth = std::min<UINT16>(box->MaxLength, static_cast<UINT16>(box->Width - box->LabelWidth - 2));
  FreePoolAndClear(&box->Text);
  FreePoolAndClear(&box->Backup);
  box->Text = static_cast<CHAR16*>(PoolAllocZeroed(TextBytes(box)));
  box->Backup = static_cast<CHAR16*>(PoolAllocZeroed(TextBytes(box)));
  if (!box->Text || !box->Backup) return EFI_OUT_OF_RESOURCES;
  if (box->Control.Opcode && box->Control.Opcode[0] == EFI_IFR_PASSWORD_OP) box->Mask = u'*';
  VarCacheGetValue(box->Control.VariableIndex, IfrGetVarOffset(box->Control.Opcode),
                   std::min<UINTN>(width, TextBytes(box) - sizeof(CHAR16)), box->Text, 0);
  return EFI_SUCCESS;
}

EFI_STATUS BoxDraw(TuiObject* object) {
  TuiEditBox* box = AsBox(object);
  const CONTROL_CONDITION condition = ControlGetCondition(&box->Control);
  const bool grayed = condition == CONDITION_GRAYED_OUT;
  UINT8 promptForeground = box->Focus ? box->FocusPromptForeground : box->PromptForeground;
  UINT8 fieldForeground =
      box->Focus ? (box->Editing ? box->EditingForeground : box->FocusFieldForeground) : box->Foreground;
  const UINT8 fieldBackground = box->Focus ? box->FocusFieldBackground : box->Background;
  if (grayed) promptForeground = fieldForeground = kTuiGrayForeground;

  PoolPtr<CHAR16> prompt(TuiLoadPromptOrBlank(TuiControlHandle(box), IfrGetPromptId(box->Control.Opcode)));
  TuiDrawCell(box->Column, box->Row, TuiWidthLess(box->LabelWidth, box->Column), box->Height, prompt.Get(),
              TuiAttribute(promptForeground, box->Background));

  const UINT16 fieldColumn = static_cast<UINT16>(box->Column + box->LabelWidth);
  const UINT8 fieldAttribute = TuiAttribute(fieldForeground, fieldBackground);
  PoolPtr<CHAR16> field(static_cast<CHAR16*>(PoolAllocZeroed((UINTN{box->FieldWidth} + 1) * sizeof(CHAR16))));
  if (field) {
    for (UINT16 i = 0; i < box->FieldWidth; ++i) field.Get()[i] = u' ';
    TuiDrawText(fieldColumn, box->Row, field.Get(), fieldAttribute);
    if (box->Mask) {
      const UINTN cells = std::min<UINTN>(TuiTextWidth(box->Text), box->FieldWidth);
      for (UINTN i = 0; i < cells; ++i) field.Get()[i] = box->Mask;
      field.Get()[cells] = 0;
      TuiDrawText(fieldColumn, box->Row, field.Get(), fieldAttribute);
    } else {
      TuiDrawText(fieldColumn, box->Row, box->Text, fieldAttribute);
    }
  }
  TuiMarkDirtyRows(box->Row, box->Row);
  TuiFlushScreen();
  return grayed ? 3 : EFI_SUCCESS;
}

void BeginEdit(TuiEditBox* box) {
  if (box->Editing) return;
  std::memcpy(box->Backup, box->Text, TextBytes(box));
  box->Editing = 1;
}

void Restore(TuiEditBox* box) {
  std::memcpy(box->Text, box->Backup, TextBytes(box));
  box->Editing = 0;
}

// The edit box's own keys: typing (numeric questions only), Backspace, Enter and cancelling.
EFI_STATUS BoxHandleKey(TuiEditBox* box, const KEY_RECORD& key) {
  KEY_RECORD mapped = key;
  const UINTN length = WideStrLen(box->Text);
  switch (HookMapKeyToAction(&mapped)) {
    case ACTION_LEFT:
    case ACTION_RIGHT: return box->Editing ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case ACTION_UP:
    case ACTION_DOWN:
    case ACTION_ESCAPE:
      if (!box->Editing) return EFI_UNSUPPORTED;
      Restore(box);
      return TuiDraw(box);
    case ACTION_SELECT:
      TuiReportValue(box, IfrGetVarOffset(box->Control.Opcode), StorageWidth(box), box->Text);
      box->Editing = 0;
      return TuiDraw(box);
    case ACTION_BACKSPACE:
      if (length == 0) return EFI_UNSUPPORTED;
      BeginEdit(box);
      box->Text[length - 1] = 0;
      return TuiDraw(box);
    default: break;
  }
  if (key.ScanCode != 0 || key.UnicodeChar == 0) return EFI_UNSUPPORTED;
  if (ControlType(box->Control) != CTRL_NUMERIC) return EFI_UNSUPPORTED;
  if (box->Editing && length >= box->MaxLength) return EFI_UNSUPPORTED;
  if (!box->Editing) {
    BeginEdit(box);
    std::memset(box->Text, 0, TextBytes(box));  // the first character replaces the whole value
  }
  box->Text[WideStrLen(box->Text)] = key.UnicodeChar;
  return TuiDraw(box);
}

EFI_STATUS BoxHandleAction(TuiObject* object, TuiActionInput* input) {
  const KEY_RECORD* key = TuiPendingKey(input);
  return key ? BoxHandleKey(AsBox(object), *key) : EFI_UNSUPPORTED;
}

EFI_STATUS BoxSetFocus(TuiControl* control, BOOLEAN focus) {
  if (!focus) {
    control->Focus = 0;
    control->Editing = 0;  // the typed text stays in the buffer
    return EFI_SUCCESS;
  }
  if (ControlGetCondition(&control->Control) != CONDITION_NONE) return EFI_UNSUPPORTED;
  control->Focus = 1;
  return EFI_SUCCESS;
}

EFI_STATUS BoxCreate(TuiObject** object) {
  return TuiCreateAs<TuiEditBox>(object, gTuiControlMethods.Create, &gTuiEditBoxMethods);
}

// --- the numeric

bool IsSigned(const TuiNumeric* numeric) { return numeric->Base == TUI_BASE_SIGNED; }

INT64 SignExtend(UINT64 value, UINTN width) {
  switch (width) {
    case 1: return static_cast<INT8>(value);
    case 2: return static_cast<INT16>(value);
    case 4: return static_cast<INT32>(value);
    default: return static_cast<INT64>(value);
  }
}

bool KnownWidth(UINTN width) { return width == 1 || width == 2 || width == 4 || width == 8; }

// The whole value against the range: a typed number wider than the question is out of range.
bool WholeValueInRange(const TuiNumeric* numeric, UINT64 value) {
  const UINTN width = numeric->Control.ValueSize;
  if (!IsSigned(numeric)) return value >= numeric->Minimum && value <= numeric->Maximum;
  if (!KnownWidth(width)) return true;
  const auto typed = static_cast<INT64>(value);
  return typed >= SignExtend(numeric->Minimum, width) && typed <= SignExtend(numeric->Maximum, width);
}

UINT64 Limit(const TuiNumeric* numeric, UINT64 value) {
  const UINTN width = numeric->Control.ValueSize;
  if (IsSigned(numeric) && KnownWidth(width)) {
    const INT64 v = SignExtend(value, width);
    if (v < SignExtend(numeric->Minimum, width)) return numeric->Minimum;
    if (v > SignExtend(numeric->Maximum, width)) return numeric->Maximum;
    return value;
  }
  return std::clamp(value, numeric->Minimum, std::max(numeric->Minimum, numeric->Maximum));
}

UINT64 ReadStored(const TuiNumeric* numeric, bool fromDefaults) {
  UINT8 bytes[kValueBytes] = {};
  const UINTN width = std::min<UINTN>(numeric->Control.ValueSize, sizeof(bytes));
  VarCacheGetValue(numeric->Control.VariableIndex, IfrGetVarOffset(numeric->Control.Opcode), width, bytes,
                   fromDefaults ? 1 : 0);
  UINT64 value = 0;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// The stored value; one out of range shows as the standard default, limited to the range.
void LoadValue(TuiNumeric* numeric) {
  UINT64 value = ReadStored(numeric, false);
  if (!TuiNumericIsInRange(numeric, value)) value = Limit(numeric, ReadStored(numeric, true));
  numeric->Value = value;
  TuiNumericFormat(numeric, value);
}

EFI_STATUS NumericInitialize(TuiObject* object, const void* record) {
  TuiNumeric* numeric = AsNumeric(object);
  const auto* control = static_cast<const SETUP_CONTROL*>(record);
  const UINT16 width = control ? IfrGetStorageWidth(control->Opcode) : 0;
  numeric->MaxLength = width < 2 ? kMinimumLength : static_cast<UINT16>(width * kCharactersPerByte);
  EFI_STATUS status = gTuiEditBoxMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  numeric->Mask = 0;
  const UINT8* opcode = numeric->Control.Opcode;
  numeric->Minimum = IfrGetMinimum(opcode);
  numeric->Maximum = IfrGetMaximum(opcode);
  numeric->Step = IfrGetStep(opcode);
  numeric->Control.ValueSize = width;
  numeric->Base = TUI_BASE_HEX;
  if (opcode && opcode[0] == EFI_IFR_NUMERIC_OP) {
    const UINT8 display = opcode[kNumericFlagsOffset] & kDisplayMask;
    numeric->Base = display == kDisplayHex        ? TUI_BASE_HEX
                    : display == kDisplayUnsigned ? TUI_BASE_UNSIGNED
                                                  : TUI_BASE_SIGNED;
  }
  numeric->RefreshCountdown = TuiRefreshTicks(numeric->Control);
  LoadValue(numeric);
  return EFI_SUCCESS;
}

EFI_STATUS NumericDraw(TuiObject* object) {
  TuiNumeric* numeric = AsNumeric(object);
  if (!numeric->Editing) {
    const CONTROL_CONDITION condition = ControlGetCondition(&numeric->Control);
    if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
    LoadValue(numeric);
  }
  return gTuiEditBoxMethods.Draw(object);
}

EFI_STATUS EscapeToBox(TuiNumeric* numeric) {
  KEY_RECORD escape{};
  escape.ScanCode = ScanCode::Escape;
  return BoxHandleKey(numeric, escape);
}

// Takes the typed text as the value: stored when it is in range, refused with a message else.
EFI_STATUS Accept(TuiNumeric* numeric) {
  const CHAR16* text = numeric->Text;
  const bool doubleMinus = IsSigned(numeric) && text[0] == u'-' && WideStrFind(text + 1, u"-");
  if (text[0] == 0 || doubleMinus) TuiNumericFormat(numeric, numeric->Minimum);
  const UINT64 value = TuiTextToNumber(numeric->Text, numeric->Base);
  if (!WholeValueInRange(numeric, value)) {
    const MESSAGE_BOX_TEXT message{0, kErrorTitle, 0, reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0}), kInvalidRange, {}};
    TuiShowMessageBox(&message, TUI_BOX_OK);
    return EscapeToBox(numeric);
  }
  numeric->Value = value;
  const SETUP_CONTROL record = numeric->Control;
  if (numeric->Callback && numeric->CallbackCookie) {
    QuestionSaveOldValue(&record);
    TuiReportValue(numeric, IfrGetVarOffset(record.Opcode), record.ValueSize, &numeric->Value);
  }
  if (record.Flags & CF_CALLBACK) {
    QuestionInvokeCallback(&record, record.QuestionId, QUESTION_CALLBACK_CHANGED);
    if (!TuiFindControl(record.HiiHandle, CTRL_NUMERIC, record.QuestionId)) return EFI_SUCCESS;
  }
  numeric->Editing = 0;
  return EFI_SUCCESS;
}

EFI_STATUS Step(TuiNumeric* numeric, bool plus, const TuiActionInput* input) {
  if (numeric->Editing) {
    if (IsSigned(numeric) && input->Kind == TUI_INPUT_KEY) return BoxHandleKey(numeric, input->Data.Key);
    return EFI_UNSUPPORTED;
  }
  if (numeric->Step == 0) return EFI_UNSUPPORTED;
  UINT64 value = TuiTextToNumber(numeric->Text, numeric->Base);
  BOOLEAN changed = FALSE;
  if (value != (plus ? numeric->Maximum : numeric->Minimum)) value = TuiNumericStep(value, numeric, plus, &changed);
  TuiNumericFormat(numeric, value);
  if (changed && TuiNumericIsInRange(numeric, value)) Accept(numeric);
  return NumericDraw(numeric);
}

bool AcceptsCharacter(const TuiNumeric* numeric, CHAR16 c) {
  if (c >= u'0' && c <= u'9') return true;
  return numeric->Base == TUI_BASE_HEX && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
}

EFI_STATUS NumericEdit(TuiNumeric* numeric, TuiActionInput* input) {
  if (numeric->Control.Flags & CF_READ_ONLY) return EFI_UNSUPPORTED;
  ACTION_CODE action = TuiInputAction(numeric, input, false);
  if (input->Kind == TUI_INPUT_POINTER) {
    const bool inside = TuiPointerInside(numeric, input);
    if (inside && action == ACTION_SELECT) return Accept(numeric);
    if (inside && numeric->Editing) return EFI_UNSUPPORTED;
  }
  switch (action) {
    case ACTION_LEFT:
    case ACTION_RIGHT:
    case ACTION_UP:
    case ACTION_DOWN:
      if (numeric->Editing) Accept(numeric);
      return EFI_UNSUPPORTED;
    case ACTION_SELECT: return Accept(numeric);
    case ACTION_PLUS:
    case ACTION_MINUS: return Step(numeric, action == ACTION_PLUS, input);
    case ACTION_BACKSPACE:
      return input->Kind == TUI_INPUT_KEY ? BoxHandleKey(numeric, input->Data.Key) : EFI_UNSUPPORTED;
    case ACTION_LETTER:
    case ACTION_DIGIT:
      if (input->Kind != TUI_INPUT_KEY || !AcceptsCharacter(numeric, input->Data.Key.UnicodeChar))
        return EFI_UNSUPPORTED;
      return BoxHandleKey(numeric, input->Data.Key);
    default:
      if (numeric->Editing) Accept(numeric);
      if (input->Kind == TUI_INPUT_KEY && input->Data.Key.ScanCode != 0) return BoxHandleKey(numeric, input->Data.Key);
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS NumericHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiNumeric* numeric = AsNumeric(object);
  if (input->Kind == TUI_INPUT_TIMER) {
    if (numeric->Editing || numeric->RefreshCountdown == 0 || TuiCurrentPageIsEditing()) return EFI_UNSUPPORTED;
    if (!TuiCountDown(&numeric->RefreshCountdown, TuiRefreshTicks(numeric->Control))) return EFI_UNSUPPORTED;
    return QuestionReloadValue(&numeric->Control);
  }
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  return NumericEdit(numeric, input);
}

EFI_STATUS NumericGetHeight(TuiControl* control, TuiObject* frameObject, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  const auto* box = static_cast<const TuiEditBox*>(control);
  const UINT16 frameColumn = frame ? frame->Layout.Column : static_cast<UINT16>(control->Column - gTuiIndent);
  PoolPtr<CHAR16> prompt(TuiLoadControlString(control, IfrGetPromptId(control->Control.Opcode)));
  *lines = prompt ? TuiWrappedLines(prompt.Get(), TuiWidthLess(box->LabelWidth, frameColumn + gTuiValueGap)) : 1;
  return EFI_SUCCESS;
}

EFI_STATUS NumericCreate(TuiObject** object) {
  return TuiCreateAs<TuiNumeric>(object, gTuiEditBoxMethods.Create, &gTuiNumericMethods);
}

}  // namespace

TUI_CONTROL_METHODS gTuiEditBoxMethods = {
    {
        BoxCreate,
        BoxDestroy,
        BoxInitialize,
        BoxDraw,
        BoxHandleAction,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    BoxSetFocus,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    TuiMethodUnsupported,
};

TUI_CONTROL_METHODS gTuiNumericMethods = {
    {
        NumericCreate,
        TuiInherit<&gTuiEditBoxMethods, &TUI_OBJECT_METHODS::Destroy>,
        NumericInitialize,
        NumericDraw,
        NumericHandleAction,
        TuiInherit<&gTuiEditBoxMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiSetFocusChecked,
    TuiInherit<&gTuiEditBoxMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiEditBoxMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiEditBoxMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    NumericGetHeight,
};

BOOLEAN TuiNumericIsInRange(const TuiNumeric* numeric, UINT64 value) {
  const UINTN width = numeric->Control.ValueSize;
  if (!IsSigned(numeric)) return value >= numeric->Minimum && value <= numeric->Maximum ? TRUE : FALSE;
  if (!KnownWidth(width)) return TRUE;
  const INT64 v = SignExtend(value, width);
  return v >= SignExtend(numeric->Minimum, width) && v <= SignExtend(numeric->Maximum, width) ? TRUE : FALSE;
}

void TuiNumericFormat(TuiNumeric* numeric, UINT64 value) {
  if (!numeric->Text) return;
  const UINTN bytes = (UINTN{numeric->MaxLength} + 1) * sizeof(CHAR16);
  const UINTN width = numeric->Control.ValueSize;
  switch (numeric->Base) {
    case TUI_BASE_HEX: WideSPrint(numeric->Text, bytes, u"%lx", value); break;
    case TUI_BASE_UNSIGNED: WideSPrint(numeric->Text, bytes, u"%ld", static_cast<INT64>(value)); break;
    default:
      if (width == 4) {
        WideSPrint(numeric->Text, bytes, u"%d", static_cast<INT32>(value));
      } else {
        WideSPrint(numeric->Text, bytes, u"%ld", width < 4 ? SignExtend(value, width) : static_cast<INT64>(value));
      }
      break;
  }
}

UINT64 TuiNumericStep(UINT64 value, const TuiNumeric* numeric, BOOLEAN plus, BOOLEAN* changed) {
  *changed = FALSE;
  const UINTN width = numeric->Control.ValueSize;
  const UINT64 step = numeric->Step;
  if (IsSigned(numeric) && KnownWidth(width)) {
    const INT64 v = SignExtend(value, width);
    const INT64 s = static_cast<INT64>(step);
    if (plus ? v + s > SignExtend(numeric->Maximum, width) : v - s < SignExtend(numeric->Minimum, width)) return value;
    *changed = TRUE;
    return static_cast<UINT64>(plus ? v + s : v - s);
  }
  if (plus ? (value + step < value || value + step > numeric->Maximum)
           : (value < step || value - step < numeric->Minimum)) {
    return value;
  }
  *changed = TRUE;
  return plus ? value + step : value - step;
}

EFI_STATUS TuiNumericHandleActionAlt(TuiObject* object, TuiActionInput* input) {
  TuiNumeric* numeric = AsNumeric(object);
  if (input->Kind != TUI_INPUT_TIMER || numeric->Editing || !TuiRefreshTicks(numeric->Control) ||
      TuiCurrentPageIsEditing()) {
    return EFI_UNSUPPORTED;
  }
  if (!TuiCountDown(&numeric->RefreshCountdown, TuiRefreshTicks(numeric->Control))) return EFI_UNSUPPORTED;
  return QuestionReloadValue(&numeric->Control);
}
