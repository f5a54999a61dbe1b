// TuiOneOf: a ONE_OF or CHECKBOX question, its prompt and "[option]". Enter opens the options in
// a pop-up list; + and - step through them (or, for a position of a boot order, trade places with
// the neighbouring position). Every change is stored at once.
#include <algorithm>
#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/questions.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/support/format.h"
#include "core/support/wide_string.h"
#include "core/variables/var_cache.h"
#include "textui/control_classes.h"
#include "textui/controls/one_of_shared.h"
#include "textui/controls/question.h"
#include "textui/draw.h"
#include "textui/pages/frame.h"
#include "textui/pages/layout.h"
#include "textui/pages/page.h"
#include "textui/screen.h"
#include "textui/text_width.h"

namespace {

constexpr UINT32 kBootOrderVariable = 7;
constexpr UINT32 kLegacyDevOrderVariable = 8;
constexpr UINT32 kDriverOrderVariable = 23;
constexpr UINTN kValueBytes = 16;
constexpr UINT16 kPopupScreenMargin = 5;

// Set when the option pop-up closed with a choice; cleared once the choice is applied.
BOOLEAN gOneOfOptionChosen = FALSE;

TuiOneOf* AsOneOf(TuiObject* object) { return static_cast<TuiOneOf*>(object); }

UINT16 Offset(const TuiOneOf* control) { return IfrGetVarOffset(control->Control.Opcode); }
UINT16 Width(const TuiOneOf* control) { return IfrGetStorageWidth(control->Control.Opcode); }
bool IsOrderPosition(UINT32 index) { return index == kBootOrderVariable || index == kDriverOrderVariable; }

bool ReadValue(const TuiOneOf* control, UINT64* value, bool fromDefaults, UINTN width) {
  UINT8 bytes[kValueBytes] = {};
  width = std::min<UINTN>(width, sizeof(bytes));
  if (EFI_ERROR(VarCacheGetValue(control->Control.VariableIndex, Offset(control), width, bytes, fromDefaults))) {
    return false;
  }
  std::memcpy(value, bytes, sizeof(*value));
  return true;
}

bool StoreOption(const TuiOneOf* control, UINT16 index) {
  UINT8 bytes[kValueBytes] = {};
  std::memcpy(bytes, &control->OptionValues[index], sizeof(UINT64));
  const UINTN width = std::min<UINTN>(Width(control), sizeof(bytes));
  return !EFI_ERROR(VarCacheSetValue(control->Control.VariableIndex, Offset(control), width, bytes));
}

// The option whose value is the stored one; false when none is.
bool FindCurrent(TuiOneOf* control) {
  control->Selected = 0;
  UINT64 value = 0;
  if (!ReadValue(control, &value, false, Width(control))) return false;
  for (UINT16 i = 0; i < control->OptionCount; ++i) {
    if (control->OptionValues[i] == value) {
      control->Selected = i;
      return true;
    }
  }
  return false;
}

// A stored value that no option has is repaired: the standard default's option, else the option
// of the smallest value. The whole width is written.
void SyncSelection(TuiOneOf* control) {
  if (FindCurrent(control) || control->OptionCount == 0) return;
  UINT64 value = 0;
  if (!ReadValue(control, &value, false, Width(control))) return;
  if (IsOrderPosition(control->Control.VariableIndex)) return;
  if (control->Control.ValueSize) {
    UINT64 fallback = 0;
    if (ReadValue(control, &fallback, true, control->Control.ValueSize)) {
      for (UINT16 i = 0; i < control->OptionCount; ++i) {
        if ((control->OptionValues[i] & 0xFFFF) == (fallback & 0xFFFF)) {
          control->Selected = i;
          if (StoreOption(control, i)) return;
          break;
        }
      }
    }
  }
  UINT16 smallest = 0;
  for (UINT16 i = 1; i < control->OptionCount; ++i) {
    if (control->OptionValues[i] < control->OptionValues[smallest]) smallest = i;
  }
  control->Selected = smallest;
  StoreOption(control, smallest);
}

void TakeColors(TuiOneOf* control) {
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  control->Foreground = colors.Item[2];
  control->Background = colors.Item[1];
  control->FocusPromptForeground = colors.Item[10];
  control->PromptForeground = colors.Item[11];
  control->FocusValueForeground = colors.Item[6];
  control->FocusValueBackground = colors.Item[5];
  control->ValueForeground = colors.Item[8];
}

EFI_STATUS OneOfInitialize(TuiObject* object, const void* record) {
  EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiOneOf* control = AsOneOf(object);
  control->PromptId = IfrGetPromptId(control->Control.Opcode);
  control->LabelWidth = gTuiLabelColumnWidth;
  status = TuiOneOfRefreshOptions(control);
  if (EFI_ERROR(status)) return status;
  control->RefreshCountdown = TuiRefreshTicks(control->Control);
  if (control->Control.Flags & CF_CALLBACK) {
    control->HasCallback = 1;
    control->CallbackQuestionId = control->Control.QuestionId;
  }
  control->Popup = nullptr;
  TakeColors(control);
  return EFI_SUCCESS;
}

EFI_STATUS OneOfDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  TuiOneOf* control = AsOneOf(object);
  TuiOneOfClosePopup(control);
  FreePoolAndClear(&control->OptionIds);
  FreePoolAndClear(&control->OptionValues);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

// "[option]", cut with "..." where the value column ends.
PoolPtr<CHAR16> BracketedValue(const TuiOneOf* control, UINTN cells) {
  PoolPtr<CHAR16> option(control->Selected < control->OptionCount
                             ? HiiLoadString(control->OptionHandle, control->OptionIds[control->Selected], nullptr)
                             : nullptr);
  const CHAR16* text = option ? option.Get() : u"";
  const UINTN length = WideStrLen(text);
  const UINTN bytes = (length + 6) * sizeof(CHAR16);
  PoolPtr<CHAR16> value(static_cast<CHAR16*>(PoolAllocZeroed(bytes)));
  if (!value) return value;
  value.Get()[0] = u'[';
  WideStrCopyS(value.Get() + 1, length + 1, text);
  if (cells && TuiTextWidth(text) > cells) {
    const UINTN fit = TuiFitChars(text, cells > 3 ? cells - 3 : 0);
    WideStrCopyS(value.Get() + 1 + fit, 4, u"...");
  }
  WideStrAppend(value.Get(), u"]");
  return value;
}

EFI_STATUS OneOfDraw(TuiObject* object) {
  TuiOneOf* control = AsOneOf(object);
  if (control->Popup) {
    TuiDraw(control->Popup);
    return EFI_SUCCESS;
  }
  const CONTROL_CONDITION condition = ControlGetCondition(&control->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  const bool grayed = condition == CONDITION_GRAYED_OUT;
  const EFI_STATUS status = TuiOneOfRefreshOptions(control);
  if (EFI_ERROR(status)) return status;
  SyncSelection(control);
  TuiOneOfDrawPrompt(control, grayed);

  const UINT16 valueColumn = static_cast<UINT16>(control->Column + control->LabelWidth);
  const UINTN cells = TuiWidthLess(UINTN{control->Column} + control->Width, control->LabelWidth + 4u);
  const UINT8 attribute = TuiOneOfValueAttribute(control, grayed);
  PoolPtr<CHAR16> value(BracketedValue(control, control->Height < 2 ? cells : 0));
  if (!value) return EFI_OUT_OF_RESOURCES;
  UINTN drawn = TuiTextWidth(value.Get());
  if (control->Height < 2) {
    TuiDrawText(valueColumn, control->Row, value.Get(), attribute);
  } else {
    const UINT16 width = TuiWidthLess(control->Width, control->LabelWidth);
    TuiDrawWrappedText(valueColumn, control->Row, width, control->Height, value.Get(), attribute);
    drawn = std::min<UINTN>(drawn, width);
  }
  // Blanks after the value erase a longer one drawn before.
  const UINT8 blankAttribute = TuiAttribute(control->ValueForeground, control->Background);
  const CHAR16 blank[] = {u' ', 0};
  for (UINTN column = valueColumn + drawn; column < UINTN{control->Column} + control->Width; ++column) {
    TuiDrawText(static_cast<UINT16>(column), control->Row, blank, blankAttribute);
  }
  TuiMarkDirtyRows(control->Row, static_cast<UINT16>(control->Row + (control->Height ? control->Height - 1 : 0)));
  return grayed ? 3 : EFI_SUCCESS;
}

// Stores the selected option through the class callback and tells the question's driver. The
// control as it is after the driver's callback, which may have rebuilt the page; null when gone.
TuiControl* ReportSelection(TuiOneOf* control) {
  const SETUP_CONTROL record = control->Control;
  const UINT16 questionId = control->CallbackQuestionId;
  const bool tellDriver = control->HasCallback;
  QuestionSaveOldValue(&record);
  TuiReportValue(control, Offset(control), Width(control), &control->OptionValues[control->Selected]);
  if (tellDriver) QuestionInvokeCallback(&record, questionId, QUESTION_CALLBACK_CHANGED);
  return TuiFindControl(record.HiiHandle, ControlType(record), record.QuestionId);
}

// A one-of holding one position of an order list trades places with the neighbouring position.
void StepBootPriority(TuiOneOf* control, bool up) {
  const UINT32 index = control->Control.VariableIndex;
  if (index == kLegacyDevOrderVariable) return;  // no legacy groups without a legacy BIOS
  UINTN size = 0;
  PoolPtr<UINT16> order(static_cast<UINT16*>(VarCacheGetCopy(index, &size)));
  if (!order) return;
  const UINTN entries = size / sizeof(UINT16);
  const UINTN position = Offset(control) / sizeof(UINT16);
  if (position >= entries) return;
  const UINT16 disabled = index == kBootOrderVariable ? gBootDisabledValue : gDriverDisabledValue;
  const UINT16* list = order.Get();
  UINT16 value = list[position];
  if (value != disabled) {
    if (up) {
      if (position > 0) value = list[position - 1];
    } else if (position + 1 < entries && list[position + 1] != disabled) {
      value = list[position + 1];
    }
  }
  TuiReportValue(control, Offset(control), Width(control), &value);
}

void OneOfPopupDone(TuiObject* context, TuiObject*, void* result) {
  AsOneOf(context)->PopupClosed = 1;
  if (result) gOneOfOptionChosen = TRUE;
}

EFI_STATUS RunPopup(TuiOneOf* control, TuiActionInput* input) {
  const bool order =
      IsOrderPosition(control->Control.VariableIndex) || control->Control.VariableIndex == kLegacyDevOrderVariable;
  const ACTION_CODE action = TuiInputAction(control, input, true);
  switch (action) {
    case ACTION_SELECT: TuiOneOfOpenPopup(control, OneOfPopupDone); return EFI_SUCCESS;
    case ACTION_PLUS:
    case ACTION_MINUS: {
      const bool plus = action == ACTION_PLUS;
      if (order) {
        StepBootPriority(control, plus);
        return EFI_SUCCESS;
      }
      if (control->OptionCount == 0) return EFI_SUCCESS;
      control->Selected =
          plus ? static_cast<UINT16>((control->Selected + 1) % control->OptionCount)
               : static_cast<UINT16>(control->Selected ? control->Selected - 1 : control->OptionCount - 1);
      ReportSelection(control);
      return EFI_SUCCESS;
    }
    default: return EFI_UNSUPPORTED;
  }
}

EFI_STATUS OneOfHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiOneOf* control = AsOneOf(object);
  if (input->Kind == TUI_INPUT_TIMER) return control->Popup ? EFI_UNSUPPORTED : TuiOneOfHandleTimer(control);
  if ((control->Control.Flags & CF_READ_ONLY) || !control->Focus) return EFI_UNSUPPORTED;
  if (control->Popup) {
    const EFI_STATUS status = TuiHandleAction(control->Popup, input);
    if (!control->PopupClosed) return status;
    const UINT16 chosen = control->Popup->Selected;
    const bool apply = gOneOfOptionChosen && chosen != control->Selected && chosen < control->OptionCount;
    gOneOfOptionChosen = FALSE;
    TuiOneOfClosePopup(control);
    if (apply) {
      control->Selected = chosen;
      if (!ReportSelection(control)) return EFI_SUCCESS;
    }
    return status;
  }
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  return RunPopup(control, input);
}

EFI_STATUS OneOfGetHeight(TuiControl* object, TuiObject* frame, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  TuiOneOf* control = static_cast<TuiOneOf*>(object);
  *lines = 1;
  if (EFI_ERROR(TuiOneOfRefreshOptions(control))) return EFI_SUCCESS;
  FindCurrent(control);
  UINT16 valueLines = 1;
  PoolPtr<CHAR16> value(BracketedValue(control, 0));
  const UINT16 frameWidth = frame ? static_cast<const TuiFrame*>(frame)->Layout.Width : control->Width;
  if (value) valueLines = TuiWrappedLines(value.Get(), TuiWidthLess(frameWidth, control->LabelWidth + gTuiIndent + 2u));
  UINT16 promptLines = 1;
  const EFI_STATUS status = TuiOneOfPromptLines(control, frame, &promptLines);
  if (EFI_ERROR(status)) return status;
  *lines = std::max(valueLines, promptLines);
  return EFI_SUCCESS;
}

EFI_STATUS OneOfCreate(TuiObject** object) {
  return TuiCreateAs<TuiOneOf>(object, gTuiControlMethods.Create, &gTuiOneOfMethods);
}

}  // namespace

TUI_CONTROL_METHODS gTuiOneOfMethods = {
    {
        OneOfCreate,
        OneOfDestroy,
        OneOfInitialize,
        OneOfDraw,
        OneOfHandleAction,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiSetFocusChecked,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    OneOfGetHeight,
};

EFI_STATUS TuiOneOfRefreshOptions(TuiOneOf* control) {
  BOOLEAN callback = FALSE;
  UINT16 questionId = 0;
  return IfrGetOptionList(&control->Control, &control->OptionHandle, &control->OptionIds, &control->OptionValues,
                          &control->OptionCount, &callback, &questionId);
}

void TuiOneOfDrawPrompt(TuiOneOf* control, bool grayed) {
  UINT8 foreground = control->Focus ? control->FocusPromptForeground : control->PromptForeground;
  if (grayed) foreground = kTuiGrayForeground;
  PoolPtr<CHAR16> prompt(TuiLoadPromptOrBlank(TuiControlHandle(control), control->PromptId));
  TuiDrawCell(control->Column, control->Row, TuiWidthLess(control->LabelWidth, control->Column), control->Height,
              prompt.Get(), TuiAttribute(foreground, control->Background));
}

EFI_STATUS TuiOneOfPromptLines(TuiOneOf* control, TuiObject* frameObject, UINT16* lines) {
  PoolPtr<CHAR16> prompt(TuiLoadControlString(control, control->PromptId));
  if (!prompt) return EFI_OUT_OF_RESOURCES;
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  const UINT16 frameColumn = frame ? frame->Layout.Column : static_cast<UINT16>(control->Column - gTuiIndent);
  *lines = TuiWrappedLines(prompt.Get(), TuiWidthLess(control->LabelWidth, frameColumn + gTuiIndent));
  return EFI_SUCCESS;
}

UINT8 TuiOneOfValueAttribute(const TuiOneOf* control, bool grayed) {
  UINT8 foreground = control->Focus ? control->FocusValueForeground : control->ValueForeground;
  const UINT8 background = control->Focus ? control->FocusValueBackground : control->Background;
  if (grayed) foreground = kTuiGrayForeground;
  return TuiAttribute(foreground, background);
}

EFI_STATUS TuiOneOfHandleTimer(TuiOneOf* control) {
  if (control->RefreshCountdown == 0 || TuiCurrentPageIsEditing()) return EFI_UNSUPPORTED;
  if (!TuiCountDown(&control->RefreshCountdown, TuiRefreshTicks(control->Control))) return EFI_UNSUPPORTED;
  return QuestionReloadValue(&control->Control);
}

TuiPopupList* TuiOneOfOpenPopup(TuiOneOf* control, TUI_CALLBACK done) {
  TuiPopupList* popup = nullptr;
  if (EFI_ERROR(TuiNew(gTuiPopupListMethods, &popup))) return nullptr;
  control->Editing = 1;
  if (EFI_ERROR(TuiInitialize(popup, &control->Control))) {
    TuiDestroy(popup, TRUE);
    control->Editing = 0;
    return nullptr;
  }
  const UINT16 widest = TuiWidthLess(TuiScreenColumns(), kPopupScreenMargin);
  if (popup->Width > widest) TuiSetDimensions(popup, widest, popup->Height);
  popup->Selected = control->Selected < popup->ItemCount ? control->Selected : 0;
  TuiSetCallback(popup, control, done, nullptr);
  control->Popup = popup;
  control->PopupClosed = 0;
  TuiDraw(popup);
  return popup;
}

void TuiOneOfClosePopup(TuiOneOf* control) {
  if (!control->Popup) return;
  TuiDestroy(control->Popup, TRUE);
  control->Popup = nullptr;
  control->PopupClosed = 0;
  control->Editing = 0;
}
