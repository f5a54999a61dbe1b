// TuiPassword: a PASSWORD question. Enter runs the entry: the current password when one is set,
// then the new one and its confirmation, each typed into a masked pop-up edit. The accepted
// text goes to the class callback, which stores it (encoded where the store keeps passwords).
// Every typed text is wiped before it goes back to the pool.
#include <algorithm>
#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/hooks/hooks.h"
#include "core/support/secret.h"
#include "core/support/wide_string.h"
#include "core/variables/var_cache.h"
#include "textui/control_classes.h"
#include "textui/controls/controls.h"
#include "textui/controls/drive_passwords.h"
#include "textui/controls/question.h"
#include "textui/message_box.h"
#include "textui/pages/frame.h"
#include "textui/pages/page.h"
#include "textui/screen.h"

namespace {

constexpr UINT32 kPasswordRecordVariable = 5;
constexpr UINT32 kDriveSecurityVariable = 6;
constexpr EFI_STRING_ID kEnterCurrent = 0x43;
constexpr EFI_STRING_ID kCreateNew = 0x44;
constexpr EFI_STRING_ID kConfirmNew = 0x45;
constexpr EFI_STRING_ID kClearOld = 0x46;
constexpr EFI_STRING_ID kErrorTitle = 0x47;
constexpr EFI_STRING_ID kWarningTitle = 0x48;
constexpr EFI_STRING_ID kInvalidPassword = 0x14;
constexpr EFI_STRING_ID kInvalidRange = 0x4A;
constexpr UINT8 kChoiceYes = 0;

TuiPassword* AsPassword(TuiObject* object) { return static_cast<TuiPassword*>(object); }

void ShowMessage(EFI_STRING_ID title, EFI_STRING_ID message, UINT8 type = TUI_BOX_OK, UINT8* choice = nullptr) {
  const MESSAGE_BOX_TEXT text{0, title, 0, reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0}), message, {}};
  const UINT8 chosen = TuiShowMessageBox(&text, type);
  if (choice) *choice = chosen;
}

UINT16 MaxLength(const TuiPassword* control) { return static_cast<UINT16>(IfrGetMaximum(control->Control.Opcode)); }
UINTN FieldBytes(const TuiPassword* control) { return UINTN{MaxLength(control)} * sizeof(CHAR16); }
bool FoldsCase(const TuiPassword* control) {
  return control->Control.VariableIndex == kPasswordRecordVariable ||
         control->Control.VariableIndex == kDriveSecurityVariable;
}

void StrToUpperAscii(CHAR16* text, UINTN count) {
  for (UINTN i = 0; text && i < count && text[i]; ++i) {
    if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<CHAR16>(text[i] - u'a' + u'A');
  }
}

// Whether the question holds a password now: the first character of its field is not 0.
bool StoredPasswordIsSet(const TuiPassword* control) {
  Secret field(FieldBytes(control) + sizeof(CHAR16));
  if (!field.Ok()) return false;
  VarCacheGetValue(control->Control.VariableIndex, IfrGetVarOffset(control->Control.Opcode), FieldBytes(control),
                   field.Data(), 0);
  return field.Wide()[0] != 0;
}

BOOLEAN MatchesStored(const TuiPassword* control, const CHAR16* typed) {
  const UINTN bytes = FieldBytes(control);
  Secret stored(bytes + sizeof(CHAR16));
  Secret copy(bytes + sizeof(CHAR16));
  if (!stored.Ok() || !copy.Ok()) return FALSE;
  VarCacheGetValue(control->Control.VariableIndex, IfrGetVarOffset(control->Control.Opcode), bytes, stored.Data(), 0);
  WideStrCopyS(copy.Wide(), bytes / sizeof(CHAR16) + 1, typed ? typed : u"");
  if (FoldsCase(control)) StrToUpperAscii(copy.Wide(), MaxLength(control));
  if (ControlIsPasswordStore(control->Control)) {
    HookInvokeWithArgs(HOOK_ENCODE_PASSWORD, PasswordEncode, copy.Data(), bytes);
  }
  return std::memcmp(stored.Data(), copy.Data(), bytes) == 0 ? TRUE : FALSE;
}

// The texts of one entry, wiped whatever way it ends.
struct ENTRY_TEXTS {
  CHAR16* Current = nullptr;
  CHAR16* New = nullptr;
  CHAR16* Confirmation = nullptr;
  ~ENTRY_TEXTS() {
    WideStrFreeZeroed(&Current);
    WideStrFreeZeroed(&New);
    WideStrFreeZeroed(&Confirmation);
  }
};

bool Ask(TuiPassword* control, EFI_STRING_ID prompt, CHAR16** text) {
  WideStrFreeZeroed(text);
  *text = WideStrDup(u"");
  return *text && !EFI_ERROR(TuiPasswordEditPopup(control, prompt, text));
}

// The current password, where the question or the drive asks for it; false ends the entry.
bool VerifyCurrent(TuiPassword* control, ENTRY_TEXTS& texts) {
  const UINT8* opcode = control->Control.Opcode;
  const bool drive = !EFI_ERROR(HddSecurityVerifyPassword(opcode, nullptr, FALSE));
  if (!drive && !StoredPasswordIsSet(control)) return true;
  if (!Ask(control, kEnterCurrent, &texts.Current)) return false;
  if (FoldsCase(control)) StrToUpperAscii(texts.Current, MaxLength(control));
  const bool right = drive ? !EFI_ERROR(HddSecurityVerifyPassword(opcode, texts.Current, TRUE))
                           : MatchesStored(control, texts.Current) == TRUE;
  if (!right) ShowMessage(kErrorTitle, kInvalidPassword);
  return right;
}

enum NEW_TEXT : UINT8 { NEW_ENDED, NEW_TO_CONFIRM, NEW_CLEARS };

NEW_TEXT AskNew(TuiPassword* control, ENTRY_TEXTS& texts) {
  const bool drive = control->Control.VariableIndex == kDriveSecurityVariable;
  for (;;) {
    if (!Ask(control, kCreateNew, &texts.New)) return NEW_ENDED;
    if (FoldsCase(control)) StrToUpperAscii(texts.New, MaxLength(control));
    const UINTN length = WideStrLen(texts.New);
    if (length == 0 && !drive && StoredPasswordIsSet(control)) {
      UINT8 choice = 0;
      ShowMessage(kWarningTitle, kClearOld, TUI_BOX_YES_NO, &choice);
      if (choice == kChoiceYes) return NEW_CLEARS;
      continue;
    }
    const UINT8* opcode = control->Control.Opcode;
    if (length && (length < IfrGetMinimum(opcode) || length > IfrGetMaximum(opcode))) {
      ShowMessage(kErrorTitle, kInvalidRange);
      return NEW_ENDED;
    }
    return NEW_TO_CONFIRM;
  }
}

bool Confirm(TuiPassword* control, ENTRY_TEXTS& texts) {
  const bool answered = Ask(control, kConfirmNew, &texts.Confirmation);
  if (answered && FoldsCase(control)) StrToUpperAscii(texts.Confirmation, MaxLength(control));
  if (answered && WideStrCmp(texts.Confirmation, texts.New) == 0) return true;
  ShowMessage(kErrorTitle, kInvalidPassword);
  return false;
}

void Store(TuiPassword* control, const CHAR16* text) {
  WideStrFreeZeroed(&control->Accepted);
  control->Accepted = WideStrDup(text);
  const SETUP_CONTROL record = control->Control;
  auto* cookie = static_cast<CONTROL_CALLBACK_CONTEXT*>(control->CallbackCookie);
  QuestionSaveOldString(&record, text);
  QuestionSaveOldValue(&record);
  if (control->Callback && cookie && cookie->Kind == TUI_CALLBACK_PASSWORD_STORE) {
    cookie->Store.VariableIndex = record.VariableIndex;
    cookie->Store.Offset = IfrGetVarOffset(record.Opcode);
    cookie->Store.Size = static_cast<UINT32>(FieldBytes(control));
    cookie->Store.Value = text;
    control->Callback(control->CallbackContext, control, cookie);
  }
  HddSecurityRefreshState();
  if (record.Flags & CF_CALLBACK) {
    QuestionInvokeCallback(&record, record.QuestionId, QUESTION_CALLBACK_CHANGED);
    // The driver's callback may have rebuilt the page.
    TuiControl* found = TuiFindControl(record.HiiHandle, CTRL_PASSWORD, record.QuestionId);
    if (!found) return;
    found->Editing = 0;
    return;
  }
  control->Editing = 0;
}

EFI_STATUS TuiPasswordRunEntry(TuiPassword* control) {
  ENTRY_TEXTS texts;
  if (!VerifyCurrent(control, texts)) return EFI_SUCCESS;
  switch (AskNew(control, texts)) {
    case NEW_ENDED: return EFI_SUCCESS;
    case NEW_CLEARS: Store(control, u""); return EFI_SUCCESS;
    case NEW_TO_CONFIRM:
      if (Confirm(control, texts)) Store(control, texts.New);
      return EFI_SUCCESS;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PasswordDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  WideStrFreeZeroed(&AsPassword(object)->Accepted);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS PasswordInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiPassword* control = AsPassword(object);
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  control->FocusBackground = colors.Item[5];
  control->FocusForeground = colors.Item[6];
  control->Background = colors.Item[7];
  control->Foreground = colors.Item[8];
  control->Control.HelpId = IfrGetHelpId(control->Control.Opcode);
  return EFI_SUCCESS;
}

EFI_STATUS PasswordDraw(TuiObject* object) {
  TuiPassword* control = AsPassword(object);
  const CONTROL_CONDITION condition = ControlGetCondition(&control->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  UINT8 foreground = control->Focus ? control->FocusForeground : control->Foreground;
  if (condition == CONDITION_GRAYED_OUT && !control->Focus) foreground = kTuiGrayForeground;
  const UINT8 background = control->Focus ? control->FocusBackground : control->Background;
  PoolPtr<CHAR16> prompt(TuiLoadPromptOrBlank(TuiControlHandle(control), IfrGetPromptId(control->Control.Opcode)));
  TuiDrawCell(control->Column, control->Row, control->Width, control->Height, prompt.Get(),
              TuiAttribute(foreground, background));
  TuiMarkDirtyRows(control->Row, static_cast<UINT16>(control->Row + (control->Height ? control->Height - 1 : 0)));
  return EFI_SUCCESS;
}

EFI_STATUS PasswordHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiPassword* control = AsPassword(object);
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  if (TuiInputAction(control, input, true) != ACTION_SELECT) return EFI_UNSUPPORTED;
  return TuiPasswordRunEntry(control);
}

EFI_STATUS PasswordGetHeight(TuiControl* control, TuiObject* frameObject, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  PoolPtr<CHAR16> prompt(TuiLoadControlString(control, IfrGetPromptId(control->Control.Opcode)));
  const UINT16 width = frame ? frame->Layout.Width : control->Width;
  *lines = prompt ? TuiWrappedLines(prompt.Get(), TuiWidthLess(width, 2)) : 1;
  return EFI_SUCCESS;
}

EFI_STATUS PasswordCreate(TuiObject** object) {
  return TuiCreateAs<TuiPassword>(object, gTuiControlMethods.Create, &gTuiPasswordMethods);
}

}  // namespace

TUI_CONTROL_METHODS gTuiPasswordMethods = {
    {
        PasswordCreate,
        PasswordDestroy,
        PasswordInitialize,
        PasswordDraw,
        PasswordHandleAction,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiSetFocusChecked,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    PasswordGetHeight,
};
