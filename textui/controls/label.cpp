// TuiLabel (a built-in item), TuiResetButton (RESET_BUTTON) and TuiActionButton (ACTION): one
// line of prompt that reacts to a select.
#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/forms/conditions.h"
#include "core/forms/form_defaults.h"
#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/variables/config_access.h"
#include "core/variables/defaults.h"
#include "textui/controls/controls.h"
#include "textui/controls/question.h"
#include "textui/draw.h"
#include "textui/pages/frame.h"
#include "textui/screen.h"
#include "uefi/hii/ifr.h"

namespace {

// What the label record carries where a statement header has its prompt and help.
constexpr UINTN kRecordPromptOffset = 2;
constexpr UINTN kRecordHelpOffset = 4;
constexpr UINTN kResetDefaultIdOffset = 6;  // after the statement header of RESET_BUTTON
constexpr UINT16 kCallbackSuppressValue = 11;

TuiLabel* AsLabel(TuiObject* object) { return static_cast<TuiLabel*>(object); }

UINT16 RecordField(const TuiControl* control, UINTN offset) {
  UINT16 value = 0;
  if (control->Control.Opcode) std::memcpy(&value, control->Control.Opcode + offset, sizeof(value));
  return value;
}

bool IsLabel(const TuiControl* control) { return control->Methods == &gTuiLabelMethods; }

UINT16 PromptOf(const TuiControl* control) {
  return IsLabel(control) ? RecordField(control, kRecordPromptOffset) : IfrGetPromptId(control->Control.Opcode);
}

void TakeColors(TuiLabel* label) {
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  label->FocusForeground = colors.Item[6];
  label->FocusBackground = colors.Item[5];
  label->Foreground = colors.Item[8];
  label->Background = colors.Item[7];
}

EFI_STATUS LabelInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiLabel* label = AsLabel(object);
  label->Control.HelpId = RecordField(label, kRecordHelpOffset);
  TakeColors(label);
  return EFI_SUCCESS;
}

EFI_STATUS ButtonInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiLabel* label = AsLabel(object);
  if (!label->Control.HelpId) label->Control.HelpId = IfrGetHelpId(label->Control.Opcode);
  label->RefreshCountdown = TuiRefreshTicks(label->Control);
  TakeColors(label);
  return EFI_SUCCESS;
}

EFI_STATUS LabelDraw(TuiObject* object) {
  TuiLabel* label = AsLabel(object);
  const CONTROL_CONDITION condition = ControlGetCondition(&label->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  const bool grayed = condition == CONDITION_GRAYED_OUT;
  UINT8 foreground = label->Focus ? label->FocusForeground : label->Foreground;
  const UINT8 background = label->Focus ? label->FocusBackground : label->Background;
  if (grayed) foreground = kTuiGrayForeground;
  PoolPtr<CHAR16> prompt(TuiLoadPromptOrBlank(TuiControlHandle(label), PromptOf(label)));
  const UINT8 attribute = TuiAttribute(foreground, background);
  // The row is the label's whole width, so that a frame that is never cleared (the exit page's)
  // shows even rows.
  TuiFillRect(label->Column, label->Row, label->Width, label->Height ? label->Height : 1, attribute);
  TuiDrawCell(label->Column, label->Row, label->Width, label->Height, prompt.Get(), attribute);
  TuiMarkDirtyRows(label->Row, static_cast<UINT16>(label->Row + (label->Height ? label->Height - 1 : 0)));
  return grayed ? 3 : EFI_SUCCESS;
}

EFI_STATUS LabelHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiLabel* label = AsLabel(object);
  if (input->Kind != TUI_INPUT_KEY || TuiInputAction(label, input, false) != ACTION_SELECT) return EFI_UNSUPPORTED;
  if (label->Callback) label->Callback(label->CallbackContext, label, label->CallbackCookie);
  return EFI_SUCCESS;
}

EFI_STATUS ResetHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiLabel* button = AsLabel(object);
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  if (TuiInputAction(button, input, false) != ACTION_SELECT) return EFI_UNSUPPORTED;
  const UINT8* opcode = button->Control.Opcode;
  if (!opcode || opcode[0] != EFI_IFR_RESET_BUTTON_OP) return EFI_UNSUPPORTED;
  UINT16 defaultId = 0;
  std::memcpy(&defaultId, opcode + kResetDefaultIdOffset, sizeof(defaultId));
  const SETUP_CONTROL record = button->Control;
  return PageLoadDefaultStore(&record, defaultId);
}

EFI_STATUS ActionHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiLabel* button = AsLabel(object);
  const SETUP_CONTROL& control = button->Control;
  if (input->Kind == TUI_INPUT_TIMER) {
    if (button->RefreshCountdown == 0) return EFI_UNSUPPORTED;
    if (!TuiCountDown(&button->RefreshCountdown, TuiRefreshTicks(control))) return EFI_UNSUPPORTED;
    if (IfrGetSuppressIfValue(control.ConditionStart, control.Opcode) == kCallbackSuppressValue &&
        (control.Flags & CF_CALLBACK)) {
      return QuestionInvokeCallbackOther(&control, control.QuestionId);
    }
    return EFI_SUCCESS;
  }
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  if (TuiInputAction(button, input, true) != ACTION_SELECT) return EFI_UNSUPPORTED;
  if (control.Flags & CF_RESET_REQUIRED) gResetRequired = 1;
  ActionQuestionRouteConfig(&control);
  if (control.Flags & CF_CALLBACK) {
    QuestionSaveOldValue(nullptr);
    QuestionInvokeCallback(&control, control.QuestionId, QUESTION_CALLBACK_CHANGED);
  }
  return EFI_SUCCESS;
}

EFI_STATUS LabelCreate(TuiObject** object) {
  return TuiCreateAs<TuiLabel>(object, gTuiControlMethods.Create, &gTuiLabelMethods);
}
EFI_STATUS ResetCreate(TuiObject** object) {
  return TuiCreateAs<TuiLabel>(object, gTuiControlMethods.Create, &gTuiResetButtonMethods);
}
EFI_STATUS ActionCreate(TuiObject** object) {
  return TuiCreateAs<TuiLabel>(object, gTuiControlMethods.Create, &gTuiActionButtonMethods);
}

constexpr TUI_CONTROL_METHODS LabelTable(EFI_STATUS (*create)(TuiObject**),
                                         EFI_STATUS (*initialize)(TuiObject*, const void*),
                                         EFI_STATUS (*handle)(TuiObject*, TuiActionInput*)) {
  return {
      {
          create,
          TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::Destroy>,
          initialize,
          LabelDraw,
          handle,
          TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
      },
      TuiSetFocusChecked,
      TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
      TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
      TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
      TuiPromptGetControlHeight,
  };
}

}  // namespace

TUI_CONTROL_METHODS gTuiLabelMethods = LabelTable(LabelCreate, LabelInitialize, LabelHandleAction);
TUI_CONTROL_METHODS gTuiResetButtonMethods = LabelTable(ResetCreate, ButtonInitialize, ResetHandleAction);
TUI_CONTROL_METHODS gTuiActionButtonMethods = LabelTable(ActionCreate, ButtonInitialize, ActionHandleAction);

EFI_STATUS TuiPromptGetControlHeight(TuiControl* control, TuiObject* frame, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  *lines = 1;
  const UINT16 id = IsLabel(control) ? RecordField(control, kRecordPromptOffset) : PromptOf(control);
  PoolPtr<CHAR16> prompt(id ? HiiLoadString(TuiControlHandle(control), id, nullptr) : nullptr);
  if (!prompt) return EFI_SUCCESS;
  const UINT16 width = frame ? static_cast<const TuiFrame*>(frame)->Layout.Width : control->Width;
  *lines = TuiWrappedLines(prompt.Get(), TuiWidthLess(width, 2));
  return EFI_SUCCESS;
}
