// TuiSubmenu: an IFR REF, a link to another page, drawn with an arrow in the indent.
#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/support/format.h"
#include "core/support/wide_string.h"
#include "textui/control_classes.h"
#include "textui/controls/controls.h"
#include "textui/controls/question.h"
#include "textui/controls/special_controls.h"
#include "textui/draw.h"
#include "textui/pages/frame.h"
#include "textui/pages/layout.h"
#include "textui/pages/page.h"
#include "textui/screen.h"
#include "textui/text_width.h"

namespace {

constexpr CHAR16 kArrow = 0x25BA;
constexpr UINT8 kPromptBlue = 0x01;
constexpr UINT16 kArrowCells = 2;

TuiSubmenu* AsSubmenu(TuiObject* object) { return static_cast<TuiSubmenu*>(object); }

// "► prompt"; null when the prompt is missing.
CHAR16* LinkText(const TuiSubmenu* submenu) {
  PoolPtr<CHAR16> prompt(TuiLoadControlString(submenu, IfrGetPromptId(submenu->Control.Opcode)));
  if (!prompt) return nullptr;
  const UINTN bytes = (WideStrLen(prompt.Get()) + 4) * sizeof(CHAR16);
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(bytes));
  if (text) WideSPrint(text, bytes, u"%c %s", kArrow, prompt.Get());
  return text;
}

EFI_STATUS SubmenuInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiSubmenu* submenu = AsSubmenu(object);
  submenu->Control.HelpId = IfrGetHelpId(submenu->Control.Opcode);
  submenu->RefreshCountdown = TuiRefreshTicks(submenu->Control);
  submenu->LabelWidth = static_cast<UINT8>(gTuiLabelColumnWidth);
  submenu->Focus = 0;
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  submenu->Foreground = colors.Item[2];
  submenu->Background = colors.Item[1];
  submenu->FocusPromptForeground = colors.Item[10];
  submenu->PromptForeground = colors.Item[11];
  submenu->FocusForeground = colors.Item[6];
  submenu->FocusBackground = colors.Item[5];
  submenu->NormalForeground = colors.Item[8];
  submenu->NormalBackground = colors.Item[7];
  return EFI_SUCCESS;
}

EFI_STATUS SubmenuDraw(TuiObject* object) {
  TuiSubmenu* submenu = AsSubmenu(object);
  const CONTROL_CONDITION condition = ControlGetCondition(&submenu->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  UINT8 foreground = submenu->Focus ? submenu->FocusPromptForeground : kPromptBlue;
  if (condition == CONDITION_GRAYED_OUT && !submenu->Focus) foreground = kTuiGrayForeground;
  const UINT8 attribute =
      TuiAttribute(foreground, submenu->Focus ? submenu->FocusBackground : submenu->NormalBackground);
  PoolPtr<CHAR16> text(LinkText(submenu));
  if (!text) return EFI_OUT_OF_RESOURCES;
  const UINT16 column = static_cast<UINT16>(submenu->Column >= kArrowCells ? submenu->Column - kArrowCells : 0);
  if (submenu->Height < 2) {
    if (TuiTextWidth(text.Get()) > UINTN{submenu->Width} + kArrowCells) {
      const UINTN fit = TuiFitChars(text.Get(), TuiWidthLess(submenu->Width, kArrowCells));
      WideStrCopyS(text.Get() + fit, 4, u"...");
    }
    TuiDrawText(column, submenu->Row, text.Get(), attribute);
  } else {
    TuiDrawCell(submenu->Column, submenu->Row, submenu->Width, submenu->Height, text.Get() + kArrowCells, attribute);
    const CHAR16 arrow[] = {kArrow, u' ', 0};
    TuiDrawText(column, submenu->Row, arrow, attribute);
  }
  TuiMarkDirtyRows(submenu->Row, static_cast<UINT16>(submenu->Row + (submenu->Height ? submenu->Height - 1 : 0)));
  return condition == CONDITION_GRAYED_OUT ? 3 : EFI_SUCCESS;
}

void OpenPage(TuiSubmenu* submenu, UINT16 page) {
  auto* record = static_cast<CONTROL_CALLBACK_CONTEXT*>(submenu->CallbackCookie);
  if (!submenu->Callback || !record) return;
  record->Page.PageIndex = page;
  submenu->Callback(submenu->CallbackContext, submenu, record);
}

EFI_STATUS SubmenuSelect(TuiSubmenu* submenu) {
  const SETUP_CONTROL control = submenu->Control;
  if (submenu->Callback) {
    QuestionSaveOldValue(nullptr);
    OpenPage(submenu, control.DestinationPage);
  }
  if (control.Flags & CF_CALLBACK) {
    const EFI_STATUS status = QuestionInvokeCallback(&control, control.QuestionId, QUESTION_CALLBACK_CHANGED);
    if (EFI_ERROR(status) && status != EFI_UNSUPPORTED) {
      // The driver refused: the user stays where he was.
      OpenPage(submenu, control.PageNumber);
      return EFI_SUCCESS;
    }
    // The callback may have rebuilt the page.
    if (!TuiFindControl(control.HiiHandle, CTRL_SUBMENU, control.QuestionId)) return EFI_SUCCESS;
  }
  RunSpecialControlAction(&control);
  return EFI_SUCCESS;
}

EFI_STATUS SubmenuHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiSubmenu* submenu = AsSubmenu(object);
  if (input->Kind == TUI_INPUT_TIMER) {
    return TuiCountDown(&submenu->RefreshCountdown, TuiRefreshTicks(submenu->Control)) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  if (!submenu->Focus || TuiInputAction(submenu, input, true) != ACTION_SELECT) return EFI_UNSUPPORTED;
  return SubmenuSelect(submenu);
}

EFI_STATUS SubmenuGetHeight(TuiControl* control, TuiObject* frameObject, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  PoolPtr<CHAR16> text(LinkText(static_cast<TuiSubmenu*>(control)));
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  const UINT16 width = frame ? TuiWidthLess(frame->Layout.Width, gTuiIndent) : control->Width;
  *lines = text ? TuiWrappedLines(text.Get(), width) : 1;
  return EFI_SUCCESS;
}

EFI_STATUS SubmenuCreate(TuiObject** object) {
  return TuiCreateAs<TuiSubmenu>(object, gTuiControlMethods.Create, &gTuiSubmenuMethods);
}

}  // namespace

TUI_CONTROL_METHODS gTuiSubmenuMethods = {
    {
        SubmenuCreate,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::Destroy>,
        SubmenuInitialize,
        SubmenuDraw,
        SubmenuHandleAction,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiSetFocusChecked,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    SubmenuGetHeight,
};
