// TuiString: a STRING question, its value in the value column and an edit box to change it.
#include <algorithm>
#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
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
#include "textui/text_width.h"

namespace {

constexpr EFI_STRING_ID kErrorTitle = 0x47;
constexpr EFI_STRING_ID kInvalidRange = 0x4A;
constexpr UINTN kEllipsisCells = 3;

TuiString* AsString(TuiObject* object) { return static_cast<TuiString*>(object); }

UINT16 StorageWidth(const TuiString* control) { return IfrGetStorageWidth(control->Control.Opcode); }
UINT16 Offset(const TuiString* control) { return IfrGetVarOffset(control->Control.Opcode); }
// The value buffers hold the longest text and the whole stored field, whichever is larger,
// so that a value read or stored at the field's width is padded with zeros.
UINTN BufferBytes(const TuiString* control) {
  return std::max<UINTN>((UINTN{control->MaxLength} + 1) * sizeof(CHAR16), StorageWidth(control) + sizeof(CHAR16));
}

void ReadValue(TuiString* control) {
  if (!control->Value) return;
  std::memset(control->Value, 0, BufferBytes(control));
  VarCacheGetValue(control->Control.VariableIndex, Offset(control), StorageWidth(control), control->Value, 0);
}

EFI_STATUS StringDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  FreePoolAndClear(&AsString(object)->Value);
  FreePoolAndClear(&AsString(object)->Display);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS StringInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiString* control = AsString(object);
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  control->FocusBackground = colors.Item[5];
  control->FocusForeground = colors.Item[6];
  control->Background = colors.Item[7];
  control->Foreground = colors.Item[8];
  control->ValueForeground = colors.Item[10];
  control->ValueBackground = colors.Item[11];
  control->Control.HelpId = IfrGetHelpId(control->Control.Opcode);
  control->LabelWidth = gTuiLabelColumnWidth;
  control->RefreshCountdown = TuiRefreshTicks(control->Control);
  const UINT64 maximum = IfrGetMaximum(control->Control.Opcode);
  control->MaxLength = static_cast<UINT16>(maximum ? maximum : StorageWidth(control) / sizeof(CHAR16));
  control->ValueWidth = control->MaxLength;
  FreePoolAndClear(&control->Value);
  FreePoolAndClear(&control->Display);
  control->Value = static_cast<CHAR16*>(PoolAllocZeroed(BufferBytes(control)));
  control->Display = static_cast<CHAR16*>(PoolAllocZeroed(BufferBytes(control)));
  return control->Value && control->Display ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS StringDraw(TuiObject* object) {
  TuiString* control = AsString(object);
  const CONTROL_CONDITION condition = ControlGetCondition(&control->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  const bool grayed = condition == CONDITION_GRAYED_OUT;
  ReadValue(control);
  const bool empty = !control->Value || control->Value[0] == 0;
  UINT8 foreground = control->Focus ? control->FocusForeground : control->Foreground;
  UINT8 background = control->Focus ? control->FocusBackground : control->Background;
  if (grayed) foreground = kTuiGrayForeground;
  const UINT8 focused = TuiAttribute(foreground, background);
  const UINT8 normal = TuiAttribute(grayed ? kTuiGrayForeground : control->Foreground, control->Background);

  PoolPtr<CHAR16> prompt(TuiLoadPromptOrBlank(TuiControlHandle(control), IfrGetPromptId(control->Control.Opcode)));
  TuiDrawCell(control->Column, control->Row, TuiWidthLess(control->LabelWidth, control->Column), control->Height,
              prompt.Get(), empty ? focused : normal);
  if (!empty) {
    const UINT16 column = static_cast<UINT16>(control->Column + control->LabelWidth);
    const UINTN cells = TuiWidthLess(control->Width, control->LabelWidth);
    WideStrCopyS(control->Display, BufferBytes(control) / sizeof(CHAR16), control->Value);
    if (control->Height < 2) {
      if (TuiTextWidth(control->Display) > cells) {
        const UINTN fit = TuiFitChars(control->Display, cells > kEllipsisCells ? cells - kEllipsisCells : 0);
        control->Display[fit] = 0;
        PoolPtr<CHAR16> cut(static_cast<CHAR16*>(PoolAllocZeroed((fit + 4) * sizeof(CHAR16))));
        if (cut) {
          WideStrCopyS(cut.Get(), fit + 1, control->Display);
          WideStrAppend(cut.Get(), u"...");
          TuiDrawText(column, control->Row, cut.Get(), focused);
        }
      } else {
        TuiDrawText(column, control->Row, control->Display, focused);
      }
    } else {
      TuiDrawWrappedText(column, control->Row, static_cast<UINT16>(cells), control->Height, control->Display, focused);
    }
  }
  TuiMarkDirtyRows(control->Row, static_cast<UINT16>(control->Row + (control->Height ? control->Height - 1 : 0)));
  return grayed ? 3 : EFI_SUCCESS;
}

void StoreValue(TuiString* control, const CHAR16* text) {
  PoolPtr<CHAR16> padded(static_cast<CHAR16*>(PoolAllocZeroed(BufferBytes(control))));
  if (!padded) return;
  WideStrCopyS(padded.Get(), BufferBytes(control) / sizeof(CHAR16), text);
  TuiReportValue(control, Offset(control), StorageWidth(control), padded.Get());
}

EFI_STATUS Edit(TuiString* control) {
  ReadValue(control);
  CHAR16* typed = WideStrDup(control->Value ? control->Value : u"");
  if (!typed) return EFI_OUT_OF_RESOURCES;
  PoolPtr<CHAR16> old(WideStrDup(typed));
  control->Editing = 1;
  const EFI_STATUS edited = TuiStringEditPopup(control, IfrGetPromptId(control->Control.Opcode), &typed);
  control->Editing = 0;
  PoolPtr<CHAR16> result(typed);
  if (EFI_ERROR(edited)) return EFI_SUCCESS;
  const UINTN length = WideStrLen(result.Get());
  const UINT8* opcode = control->Control.Opcode;
  if (length && (length < IfrGetMinimum(opcode) || length > IfrGetMaximum(opcode))) {
    const MESSAGE_BOX_TEXT text{0, kErrorTitle, 0, reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0}), kInvalidRange, {}};
    TuiShowMessageBox(&text, TUI_BOX_OK);
    return EFI_ABORTED;
  }
  const SETUP_CONTROL record = control->Control;
  QuestionSaveOldValue(&record);
  StoreValue(control, result.Get());
  if (!(record.Flags & CF_CALLBACK)) return EFI_SUCCESS;
  if (!EFI_ERROR(QuestionInvokeCallback(&record, record.QuestionId, QUESTION_CALLBACK_CHANGED))) return EFI_SUCCESS;
  // The driver refused the text: the control as it is now gets the old one back.
  if (TuiControl* found = TuiFindControl(record.HiiHandle, CTRL_STRING, record.QuestionId)) {
    StoreValue(static_cast<TuiString*>(found), old.Get());
  }
  return EFI_ABORTED;
}

EFI_STATUS StringHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiString* control = AsString(object);
  if (input->Kind == TUI_INPUT_TIMER) {
    if (control->RefreshCountdown == 0 || TuiCurrentPageIsEditing()) return EFI_UNSUPPORTED;
    if (!TuiCountDown(&control->RefreshCountdown, TuiRefreshTicks(control->Control))) return EFI_UNSUPPORTED;
    return QuestionReloadValue(&control->Control);
  }
  if (control->Control.Flags & CF_READ_ONLY) return EFI_UNSUPPORTED;
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  if (TuiInputAction(control, input, true) != ACTION_SELECT) return EFI_UNSUPPORTED;
  return Edit(control);
}

EFI_STATUS StringGetHeight(TuiControl* object, TuiObject* frameObject, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  TuiString* control = static_cast<TuiString*>(object);
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  const UINT16 frameWidth = frame ? frame->Layout.Width : static_cast<UINT16>(control->Width + gTuiIndent + 2);
  const UINT16 frameColumn = frame ? frame->Layout.Column : static_cast<UINT16>(control->Column - gTuiIndent);
  ReadValue(control);
  const UINT16 valueLines =
      control->Value && control->Value[0]
          ? TuiWrappedLines(control->Value, TuiWidthLess(frameWidth, control->LabelWidth + gTuiIndent + 2u))
          : 1;
  PoolPtr<CHAR16> prompt(TuiLoadControlString(control, IfrGetPromptId(control->Control.Opcode)));
  const UINT16 promptLines =
      prompt ? TuiWrappedLines(prompt.Get(), TuiWidthLess(control->LabelWidth, frameColumn + gTuiValueGap)) : 1;
  *lines = std::max<UINT16>({valueLines, promptLines, 1});
  return EFI_SUCCESS;
}

EFI_STATUS StringCreate(TuiObject** object) {
  return TuiCreateAs<TuiString>(object, gTuiControlMethods.Create, &gTuiStringMethods);
}

}  // namespace

TUI_CONTROL_METHODS gTuiStringMethods = {
    {
        StringCreate,
        StringDestroy,
        StringInitialize,
        StringDraw,
        StringHandleAction,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiSetFocusChecked,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    StringGetHeight,
};
