// TuiText: an IFR TEXT statement. Its prompt and second text are read again at every Draw, so a
// driver's string update shows at once.
#include <cstring>

#include "core/browser/question_fields.h"
#include "core/forms/conditions.h"
#include "core/hii/hii_strings.h"
#include "core/support/wide_string.h"
#include "textui/controls/controls.h"
#include "textui/controls/question.h"
#include "textui/pages/frame.h"
#include "textui/pages/layout.h"
#include "textui/screen.h"

namespace {

constexpr UINTN kTextPromptOffset = 2;
constexpr UINTN kTextTwoOffset = 6;

TuiText* AsText(TuiObject* object) { return static_cast<TuiText*>(object); }

UINT16 OpcodeField(const TuiControl* control, UINTN offset) {
  const UINT8* opcode = control->Control.Opcode;
  UINT16 value = 0;
  if (opcode && opcode[1] >= offset + sizeof(value)) std::memcpy(&value, opcode + offset, sizeof(value));
  return value;
}

EFI_STATUS TextSetTexts(TuiText* text, const CHAR16* prompt, const CHAR16* value) {
  if (prompt) {
    CHAR16* copy = WideStrDup(prompt);
    if (!copy) return EFI_OUT_OF_RESOURCES;
    FreePoolAndClear(&text->Prompt);
    text->Prompt = copy;
  }
  if (value) {
    CHAR16* copy = WideStrDup(value);
    if (!copy) return EFI_OUT_OF_RESOURCES;
    FreePoolAndClear(&text->Value);
    text->Value = copy;
  }
  return EFI_SUCCESS;
}

void ReloadTexts(TuiText* text) {
  PoolPtr<CHAR16> prompt(TuiLoadControlString(text, OpcodeField(text, kTextPromptOffset)));
  PoolPtr<CHAR16> value(TuiLoadControlString(text, OpcodeField(text, kTextTwoOffset)));
  static_cast<const TUI_TEXT_METHODS*>(text->Methods)->SetTexts(text, prompt.Get(), value.Get());
}

EFI_STATUS TextDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  FreePoolAndClear(&AsText(object)->Prompt);
  FreePoolAndClear(&AsText(object)->Value);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS TextInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiText* text = AsText(object);
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  text->Background = colors.Item[1];
  text->Foreground = kTuiGrayForeground;  // a TEXT statement is always drawn in dark grey
  text->Control.HelpId = IfrGetHelpId(text->Control.Opcode);
  text->LabelWidth = gTuiLabelColumnWidth;
  text->RefreshCountdown = TuiRefreshTicks(text->Control);
  ReloadTexts(text);
  return EFI_SUCCESS;
}

EFI_STATUS TextDraw(TuiObject* object) {
  TuiText* text = AsText(object);
  const CONTROL_CONDITION condition = ControlGetCondition(&text->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  ReloadTexts(text);
  if (!text->Prompt) return EFI_UNSUPPORTED;
  const UINT8 attribute = TuiControlAttribute(text);
  const UINT16 promptWidth = TuiWidthLess(text->LabelWidth, text->Column);
  TuiDrawCell(text->Column, text->Row, promptWidth, text->Height, text->Prompt, attribute);
  if (text->Value) {
    const UINT16 valueWidth = TuiWidthLess(text->Width + text->Column, text->LabelWidth + 2u);
    TuiDrawCell(static_cast<UINT16>(text->Column + text->LabelWidth), text->Row, valueWidth, text->Height, text->Value,
                attribute);
  }
  TuiMarkDirtyRows(text->Row, static_cast<UINT16>(text->Row + (text->Height ? text->Height - 1 : 0)));
  return condition == CONDITION_GRAYED_OUT ? 3 : EFI_SUCCESS;
}

EFI_STATUS TextHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiText* text = AsText(object);
  if (input->Kind != TUI_INPUT_TIMER || !TuiRefreshTicks(text->Control)) return EFI_UNSUPPORTED;
  return TuiCountDown(&text->RefreshCountdown, TuiRefreshTicks(text->Control)) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS TextGetHeight(TuiControl* control, TuiObject* frameObject, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  TuiText* text = static_cast<TuiText*>(control);
  ReloadTexts(text);
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  const UINT16 frameWidth = frame ? frame->Layout.Width : static_cast<UINT16>(text->Width + gTuiIndent + 2);
  const UINT16 frameColumn = frame ? frame->Layout.Column : static_cast<UINT16>(text->Column - gTuiIndent);
  const UINT16 valueLines =
      text->Value ? TuiWrappedLines(text->Value, TuiWidthLess(frameWidth, text->LabelWidth + 2u)) : 1;
  const UINT16 promptLines =
      text->Prompt ? TuiWrappedLines(text->Prompt, TuiWidthLess(text->LabelWidth, frameColumn + gTuiIndent)) : 1;
  *lines = valueLines > promptLines ? valueLines : promptLines;
  return EFI_SUCCESS;
}

EFI_STATUS TextCreate(TuiObject** object) {
  return TuiCreateAs<TuiText>(object, gTuiControlMethods.Create, &gTuiTextMethods);
}

}  // namespace

TUI_TEXT_METHODS gTuiTextMethods = {
    {
        {
            TextCreate,
            TextDestroy,
            TextInitialize,
            TextDraw,
            TextHandleAction,
            TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
        },
        TuiMethodUnsupported,
        TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
        TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
        TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
        TextGetHeight,
    },
    TextSetTexts,
};
