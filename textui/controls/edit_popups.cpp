// The pop-up edits of the password and string questions: a TuiPopupEdit over a copy of the
// question's opcode whose prompt names what is asked, run modally until the text is accepted or
// the edit is cancelled.
#include <algorithm>
#include <cstring>

#include "core/forms/ifr_bytes.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "textui/action_input.h"
#include "textui/control_classes.h"
#include "textui/controls/controls.h"
#include "textui/controls/question.h"
#include "textui/screen.h"
#include "uefi/hii/ifr.h"

namespace {

constexpr UINT8 kStillOpen = 0xFF;
constexpr UINT8 kAccepted = 0;
constexpr UINT8 kCancelled = 1;
constexpr UINTN kOpcodeCopyBytes = 256;

// The loop's result, set by the edit's callback.
UINT8 gEditResult = kStillOpen;
// The record the edit reports its text with; its value is read while the callback runs.
CONTROL_CALLBACK_CONTEXT gEditRecord{TUI_CALLBACK_VALUE_STORE, kStoreRecordSize, {}};
// The copy of the question's opcode whose prompt the edit shows.
UINT8 gOpcodeCopy[kOpcodeCopyBytes];

bool HasPromptField(UINT8 op) {
  return (op >= EFI_IFR_ONE_OF_OP && op <= EFI_IFR_PASSWORD_OP) || op == EFI_IFR_REF_OP ||
         (op >= EFI_IFR_DATE_OP && op <= EFI_IFR_STRING_OP) || op == EFI_IFR_ORDERED_LIST_OP;
}

void TuiEditPopupDone(TuiObject*, TuiObject*, void* cookie) { gEditResult = cookie ? kAccepted : kCancelled; }

void PlaceCursor(const TuiPopupEdit* edit, bool atCaret) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST ? gST->ConOut : nullptr;
  if (!out) return;
  out->SetAttribute(out, TuiControlAttribute(edit));
  if (atCaret) {
    out->SetCursorPosition(out, edit->CaretColumn, edit->CaretRow);
  } else {
    const UINTN lines = edit->Width ? edit->MaxLength / edit->Width : 0;
    const UINTN row = edit->Row + edit->Height > lines + 2 ? edit->Row + edit->Height - lines - 2 : edit->Row;
    out->SetCursorPosition(out, edit->Column + WideStrLen(edit->Text), row);
  }
  out->EnableCursor(out, TRUE);
}

UINT8 RunEditLoop(TuiPopupEdit* edit, bool atCaret) {
  TuiActionInputScope scope;
  TuiActionInput* input = scope.Get();
  if (!input) return kCancelled;
  TuiSetCallback(edit, nullptr, TuiEditPopupDone, &gEditRecord);
  TuiSetDimensions(edit, edit->Width, edit->Height);
  gEditResult = kStillOpen;
  bool handled = true;
  while (gEditResult == kStillOpen) {
    TuiActionInputClear(input);
    TuiDraw(edit);
    TuiFlushScreen();
    if (handled) PlaceCursor(edit, atCaret);
    handled = !EFI_ERROR(TuiActionInputPoll(input));
    if (handled) TuiHandleAction(edit, input);
  }
  return gEditResult;
}

EFI_STATUS RunEditPopup(TuiControl* control, EFI_STRING_ID prompt, CHAR16** text, bool masked) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST ? gST->ConOut : nullptr;
  const BOOLEAN cursorVisible = out && out->Mode ? out->Mode->CursorVisible : FALSE;
  const UINT8* opcode = control->Control.Opcode;
  if (!opcode) return EFI_INVALID_PARAMETER;
  const UINTN length = std::min<UINTN>(opcode[1] & 0x7F, sizeof(gOpcodeCopy));
  std::memset(gOpcodeCopy, 0, sizeof(gOpcodeCopy));
  std::memcpy(gOpcodeCopy, opcode, length);
  if (HasPromptField(gOpcodeCopy[0])) std::memcpy(gOpcodeCopy + 2, &prompt, sizeof(prompt));
  IfrBlockRemove(gOpcodeCopy);
  IfrBlockAdd(gOpcodeCopy, length);

  SETUP_CONTROL record = control->Control;
  record.HiiHandle = kCoreStringsHandle;
  record.Flags |= CF_DISPLAYABLE;
  record.Opcode = gOpcodeCopy;
  TuiPopupEdit* edit = nullptr;
  EFI_STATUS status = TuiNew(gTuiPopupEditMethods, &edit);
  if (EFI_ERROR(status)) return status;
  TuiPopupEditSetText(edit, *text);
  TuiPopupEditSetMasked(edit, masked ? 1 : 0);
  status = TuiInitialize(edit, &record);
  const UINT8 result = EFI_ERROR(status) ? kCancelled : RunEditLoop(edit, !masked);
  if (out) out->EnableCursor(out, cursorVisible);
  CHAR16* typed = result == kAccepted ? WideStrDup(edit->Text ? edit->Text : u"") : nullptr;
  TuiDestroy(edit, TRUE);
  IfrBlockRemove(gOpcodeCopy);
  if (result != kAccepted) return EFI_ERROR(status) ? status : EFI_UNSUPPORTED;
  if (!typed) return EFI_OUT_OF_RESOURCES;
  WideStrFreeZeroed(text);
  *text = typed;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS TuiPasswordEditPopup(TuiControl* control, EFI_STRING_ID prompt, CHAR16** text) {
  return RunEditPopup(control, prompt, text, true);
}

EFI_STATUS TuiStringEditPopup(TuiControl* control, EFI_STRING_ID prompt, CHAR16** text) {
  return RunEditPopup(control, prompt, text, false);
}

UINT8 TuiPasswordEditLoop(TuiPopupEdit* edit) { return RunEditLoop(edit, false); }
UINT8 TuiStringEditLoop(TuiPopupEdit* edit) { return RunEditLoop(edit, true); }
