// The POST text box: a popup of prompted entry fields that another driver fills in, for example
// an account name and a masked password. Each field edits a private copy of its text; the copies
// go back to the caller's buffers only when the last field is confirmed, and every copy is wiped
// before it goes back to the pool, since a masked field holds a secret.
#include <algorithm>
#include <cstring>

#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/text_dialogs.h"
#include "core/support/pool.h"
#include "core/support/secret.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "textui/action_input.h"
#include "textui/draw.h"
#include "textui/popup.h"
#include "textui/screen.h"
#include "textui/text_width.h"

namespace {

constexpr EFI_STRING_ID kNoTitle = 0xFFFF;
constexpr UINT8 kFocusedField = 0x0F;
constexpr CHAR16 kMaskCharacter = u'*';
constexpr CHAR16 kFirstPrintable = 0x20;
constexpr UINT16 kPromptGap = 2;      // cells between a prompt's end and its field's bracket
constexpr UINT16 kFieldColumn = 6;    // the field's column in the box, after the widest prompt
constexpr UINT16 kBoxSpacing = 12;    // prompt and field take the box's width less this
constexpr UINT16 kTitleSpacing = 8;   // a wider title takes the box's width less this
constexpr UINT16 kScreenSpacing = 2;  // the box keeps this many columns and rows off the screen's size

enum TEXT_BOX_INPUT_KIND : UINT8 {
  TEXT_BOX_DIGITS = 1,
  TEXT_BOX_LETTERS = 2,
  TEXT_BOX_LETTERS_AND_DIGITS = 3,
  TEXT_BOX_CALLER_CHECK = 4,
};

enum class RESULT { Pending, Confirmed, Cancelled };

struct FIELD {
  CHAR16* Prompt;  // pool
  CHAR16* Text;    // pool, MaximumLength + 1 characters, wiped before it is freed
  const TEXT_BOX_FIELD* Caller;
};

struct TEXT_BOX {
  TuiPopup* Popup;
  FIELD* Fields;
  UINT16 Count;
  UINT16 Focus;
  UINT16 FieldColumn;  // screen column of the fields' "["
  TEXT_BOX_CHECK Check;
  RESULT Result;
};

UINTN TextCapacity(const FIELD& field) { return field.Caller->MaximumLength + 1u; }

void FreeFields(TEXT_BOX* box) {
  if (!box->Fields) return;
  for (UINT16 i = 0; i < box->Count; ++i) {
    FIELD& field = box->Fields[i];
    if (field.Text) MemWipe(field.Text, TextCapacity(field) * sizeof(CHAR16));
    FreePoolAndClear(&field.Text);
    FreePoolAndClear(&field.Prompt);
  }
  FreePoolAndClear(&box->Fields);
}

EFI_STATUS LoadFields(TEXT_BOX* box, EFI_HII_HANDLE hiiHandle, const TEXT_BOX_FIELD* fields) {
  box->Fields = static_cast<FIELD*>(PoolAllocZeroed(box->Count * sizeof(FIELD)));
  if (!box->Fields) return EFI_OUT_OF_RESOURCES;
  for (UINT16 i = 0; i < box->Count; ++i) {
    FIELD& field = box->Fields[i];
    field.Caller = &fields[i];
    if (!fields[i].Text || !fields[i].MaximumLength) return EFI_INVALID_PARAMETER;
    field.Prompt = HiiLoadString(hiiHandle, fields[i].PromptStringId, nullptr);
    field.Text = static_cast<CHAR16*>(PoolAllocZeroed(TextCapacity(field) * sizeof(CHAR16)));
    if (!field.Prompt) field.Prompt = WideStrDup(u"");
    if (!field.Text || !field.Prompt) return EFI_OUT_OF_RESOURCES;
    const UINTN length = std::min<UINTN>(WideStrLen(fields[i].Text), fields[i].MaximumLength);
    std::memcpy(field.Text, fields[i].Text, length * sizeof(CHAR16));
  }
  return EFI_SUCCESS;
}

// Sizes the box around the widest prompt and field, or around a wider title, and centres the
// fields under the title in that case. EFI_UNSUPPORTED when it does not fit on the screen.
EFI_STATUS LayOut(TEXT_BOX* box) {
  UINT16 prompts = 0, fields = 0;
  for (UINT16 i = 0; i < box->Count; ++i) {
    prompts = std::max(prompts, static_cast<UINT16>(TuiTextWidth(box->Fields[i].Prompt)));
    fields = std::max(fields, static_cast<UINT16>(box->Fields[i].Caller->MaximumLength + 2));
  }
  TuiPopup* popup = box->Popup;
  UINT32 width = UINT32{prompts} + fields + kBoxSpacing;
  UINT32 offset = prompts + kFieldColumn;
  const UINT32 title = popup->Title ? TuiTextWidth(popup->Title) : 0;
  if (title + kTitleSpacing > width) {
    width = title + kTitleSpacing;
    offset = prompts + (width - fields - prompts - 2) / 2;
  }
  const UINT32 height = UINT32{box->Count} + 2;
  if (width > UINT32{TuiScreenColumns()} - kScreenSpacing || height > UINT32{TuiScreenRows()} - kScreenSpacing)
    return EFI_UNSUPPORTED;
  popup->Width = static_cast<UINT16>(width);
  popup->Height = static_cast<UINT16>(height);
  popup->Column = static_cast<UINT16>((TuiScreenColumns() - width) / 2);
  box->FieldColumn = static_cast<UINT16>(popup->Column + offset);
  return EFI_SUCCESS;
}

void DrawField(const TEXT_BOX* box, UINT16 index) {
  const FIELD& field = box->Fields[index];
  const UINT16 row = static_cast<UINT16>(box->Popup->Row + 1 + index);
  const UINT16 column = box->FieldColumn;
  const UINT8 attribute = index == box->Focus ? kFocusedField : TuiControlAttribute(box->Popup);
  const UINT16 promptWidth = static_cast<UINT16>(TuiTextWidth(field.Prompt));
  if (column > promptWidth + kPromptGap) TuiDrawText(column - kPromptGap - promptWidth, row, field.Prompt, 0);

  const UINT16 length = field.Caller->MaximumLength;
  PoolPtr<CHAR16> shown(static_cast<CHAR16*>(PoolAllocZeroed((length + 3u) * sizeof(CHAR16))));
  if (!shown) return;
  CHAR16* cells = shown.Get();
  cells[0] = u'[';
  const UINTN typed = WideStrLen(field.Text);
  for (UINT16 i = 0; i < length; ++i) {
    cells[1 + i] = i >= typed ? u' ' : field.Caller->Masked ? kMaskCharacter : field.Text[i];
  }
  cells[1 + length] = u']';
  TuiDrawText(column, row, cells, attribute);
}

void Draw(const TEXT_BOX* box) {
  TuiDraw(box->Popup);
  for (UINT16 i = 0; i < box->Count; ++i) DrawField(box, i);
  TuiMarkDirtyRows(box->Popup->Row, static_cast<UINT16>(box->Popup->Row + box->Popup->Height));
  TuiFlushScreen();
  // The cursor waits after the focused field's text while there is room for more.
  const FIELD& field = box->Fields[box->Focus];
  const UINTN typed = WideStrLen(field.Text);
  const bool room = typed < field.Caller->MaximumLength;
  if (room) {
    gST->ConOut->SetCursorPosition(gST->ConOut, box->FieldColumn + 1 + typed, box->Popup->Row + 1u + box->Focus);
  }
  gST->ConOut->EnableCursor(gST->ConOut, room);
}

bool IsDigit(CHAR16 c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(CHAR16 c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Every printable character passes through the field's input kind, punctuation included.
bool Accepts(const TEXT_BOX* box, CHAR16 c) {
  const FIELD& field = box->Fields[box->Focus];
  switch (field.Caller->InputKind) {
    case TEXT_BOX_DIGITS: return IsDigit(c);
    case TEXT_BOX_LETTERS: return IsLetter(c);
    case TEXT_BOX_LETTERS_AND_DIGITS: return IsDigit(c) || IsLetter(c);
    case TEXT_BOX_CALLER_CHECK: return !box->Check || box->Check(box->Focus, c, field.Text);
    default: return true;
  }
}

void Type(TEXT_BOX* box, CHAR16 c) {
  FIELD& field = box->Fields[box->Focus];
  const UINTN typed = WideStrLen(field.Text);
  if (c < kFirstPrintable || typed >= field.Caller->MaximumLength || !Accepts(box, c)) {
    HookInvoke(HOOK_INPUT_REJECTED, nullptr);
    return;
  }
  field.Text[typed] = c;
}

void TakeKey(TEXT_BOX* box, const KEY_RECORD& key) {
  const UINT16 last = static_cast<UINT16>(box->Count - 1);
  switch (HookMapKeyToAction(&key)) {
    case ACTION_UP:
      if (box->Focus > 0) --box->Focus;
      break;
    case ACTION_DOWN:
    case ACTION_NEXT:
      if (box->Focus < last) ++box->Focus;
      break;
    case ACTION_HOME: box->Focus = 0; break;
    case ACTION_END: box->Focus = last; break;
    case ACTION_ESCAPE: box->Result = RESULT::Cancelled; break;
    case ACTION_SELECT:
      if (box->Focus < last) {
        ++box->Focus;
      } else {
        box->Result = RESULT::Confirmed;
      }
      break;
    case ACTION_BACKSPACE: {
      FIELD& field = box->Fields[box->Focus];
      if (const UINTN typed = WideStrLen(field.Text)) field.Text[typed - 1] = 0;
      break;
    }
    default:
      if (key.UnicodeChar) Type(box, key.UnicodeChar);
      break;
  }
}

EFI_STATUS RunBox(TEXT_BOX* box) {
  TuiActionInputScope scope;
  TuiActionInput* input = scope.Get();
  if (!input) return scope.Status();
  while (box->Result == RESULT::Pending) {
    Draw(box);
    TuiActionInputClear(input);
    if (EFI_ERROR(TuiActionInputPoll(input))) continue;
    if (const KEY_RECORD* key = TuiPendingKey(input)) TakeKey(box, *key);
  }
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  if (box->Result == RESULT::Cancelled) return EFI_ABORTED;
  for (UINT16 i = 0; i < box->Count; ++i) {
    const FIELD& field = box->Fields[i];
    std::memcpy(field.Caller->Text, field.Text, (WideStrLen(field.Text) + 1) * sizeof(CHAR16));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ShowBox(TEXT_BOX* box, EFI_HII_HANDLE hiiHandle, EFI_STRING_ID titleId, const TEXT_BOX_FIELD* fields) {
  EFI_STATUS status = TuiNew(gTuiPopupMethods, &box->Popup);
  if (EFI_ERROR(status)) return status;
  UINT8 foreground = 0x0F, background = 0x10;
  HookGetControlColors(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, &foreground, &background);
  box->Popup->Foreground = foreground;
  box->Popup->Background = background;
  box->Popup->Border = 1;
  if (titleId != kNoTitle) box->Popup->Title = HiiLoadString(hiiHandle, titleId, nullptr);
  status = LoadFields(box, hiiHandle, fields);
  if (!EFI_ERROR(status)) status = LayOut(box);
  if (EFI_ERROR(status)) return status;
  TUI_SCREEN_BUFFER* under = TuiSaveScreen();
  status = RunBox(box);
  TuiRestoreScreen(under);
  return status;
}

}  // namespace

EFI_STATUS PostTextBoxRun(EFI_HII_HANDLE hiiHandle, EFI_STRING_ID titleId, TEXT_BOX_FIELD* fields, UINT16 count,
                          TEXT_BOX_CHECK check) {
  if (!hiiHandle) return EFI_UNSUPPORTED;
  if (!fields || !count) return EFI_INVALID_PARAMETER;
  // The box runs at TPL_APPLICATION, so that its key wait and timer work when the caller is a
  // notification function; the caller's level comes back at the end.
  const EFI_TPL entry = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  TEXT_BOX box{};
  box.Count = count;
  box.Check = check;
  const EFI_STATUS status = ShowBox(&box, hiiHandle, titleId, fields);
  FreeFields(&box);
  TuiDestroy(box.Popup, TRUE);
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(entry);
  return status;
}
