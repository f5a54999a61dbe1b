#include "textui/popup_edit.h"

#include <algorithm>
#include <cstring>

#include "core/browser/questions.h"
#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/support/secret.h"
#include "core/support/wide_string.h"
#include "textui/action_input.h"
#include "textui/control_classes.h"
#include "textui/draw.h"
#include "textui/text_width.h"

namespace {

constexpr CHAR16 kMaskCharacter = u'*';
constexpr CHAR16 kCarriageReturn = u'\r';
constexpr CHAR16 kLineFeed = u'\n';
constexpr CHAR16 kFirstPrintable = 0x20;
constexpr CHAR16 kLastPrintable = 0x7E;
constexpr UINT16 kNarrowMargin = 10;
constexpr UINT8 kDefaultForeground = 0x0F;
constexpr UINT8 kDefaultBackground = 0x10;

TuiPopupEdit* AsEdit(TuiObject* object) { return static_cast<TuiPopupEdit*>(object); }

UINTN TextBytes(const TuiPopupEdit* edit) { return UINTN{edit->TextCapacity} * sizeof(CHAR16); }

// Wipes a buffer of the edit before it goes back to the pool.
void WipeAndFree(CHAR16** buffer, UINTN bytes) {
  if (!*buffer) return;
  MemWipe(*buffer, bytes);
  FreePoolAndClear(buffer);
}

// A zeroed buffer of capacity characters holding the old text, which is wiped and freed. The undo
// copy, when there is one, is replaced by one of the same capacity.
EFI_STATUS Regrow(TuiPopupEdit* edit, UINT32 capacity) {
  PoolPtr<CHAR16> grown(static_cast<CHAR16*>(PoolAllocZeroed(capacity * sizeof(CHAR16))));
  PoolPtr<CHAR16> undo(edit->Undo ? static_cast<CHAR16*>(PoolAllocZeroed(capacity * sizeof(CHAR16))) : nullptr);
  if (!grown || (edit->Undo && !undo)) return EFI_OUT_OF_RESOURCES;
  if (edit->Text) {
    const UINTN keep = std::min<UINTN>(WideStrLen(edit->Text), capacity - 1u);
    std::memcpy(grown.Get(), edit->Text, keep * sizeof(CHAR16));
  }
  if (edit->Undo) {
    std::memcpy(undo.Get(), edit->Undo, std::min<UINTN>(edit->TextCapacity, capacity - 1u) * sizeof(CHAR16));
    WipeAndFree(&edit->Undo, TextBytes(edit));
    edit->Undo = undo.Release();
  }
  WipeAndFree(&edit->Text, TextBytes(edit));
  edit->Text = grown.Release();
  edit->TextCapacity = capacity;
  return EFI_SUCCESS;
}

// The text before the first change, kept so that Escape can put it back.
void TakeUndoCopy(TuiPopupEdit* edit) {
  if (edit->Editing || !edit->Undo) return;
  std::memcpy(edit->Undo, edit->Text, TextBytes(edit));
  edit->Editing = 1;
}

void RestoreUndoCopy(TuiPopupEdit* edit) {
  if (edit->Editing && edit->Undo) std::memcpy(edit->Text, edit->Undo, TextBytes(edit));
}

EFI_STATUS EditDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiPopupMethods.Destroy(object, FALSE);
  TuiPopupEdit* edit = AsEdit(object);
  FreePoolAndClear(&edit->Title);
  TuiRestoreScreen(edit->SavedScreen);
  edit->SavedScreen = nullptr;
  WipeAndFree(&edit->Text, TextBytes(edit));
  WipeAndFree(&edit->Undo, TextBytes(edit));
  FreePoolAndClear(&edit->BlankLine);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS EditInitialize(TuiObject* object, const void* record) {
  EFI_STATUS status = gTuiPopupMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiPopupEdit* edit = AsEdit(object);
  UINT8 foreground = kDefaultForeground, background = kDefaultBackground;
  HookGetControlColors(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, &foreground, &background);
  edit->Foreground = foreground;
  edit->Background = background;
  edit->Border = 1;

  const UINT8* opcode = edit->Control.Opcode;
  FreePoolAndClear(&edit->Title);
  edit->Title = HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(edit->Control.HiiHandle)),
                              IfrGetPromptId(opcode), nullptr);
  edit->MaxLength = static_cast<UINT16>(IfrGetMaximum(opcode));

  // A field longer than the screen is wide takes more lines.
  const UINT16 columns = TuiScreenColumns();
  const UINT16 widest = columns > kNarrowMargin ? columns - kNarrowMargin : columns;
  const UINTN wanted = std::max<UINTN>(TuiTextWidth(edit->Title), edit->MaxLength) + 4;
  UINT16 height = edit->Height;
  UINT16 width = static_cast<UINT16>(std::min<UINTN>(wanted, widest));
  if (wanted > widest) height = static_cast<UINT16>(height + wanted / widest - (wanted % widest == 0 ? 1 : 0));

  status = Regrow(edit, edit->MaxLength + 1u);
  if (EFI_ERROR(status)) return status;
  if (!edit->Undo) edit->Undo = static_cast<CHAR16*>(PoolAllocZeroed(TextBytes(edit)));
  if (!edit->Undo) return EFI_OUT_OF_RESOURCES;
  if (!edit->SavedScreen) edit->SavedScreen = TuiSaveScreen();

  height = static_cast<UINT16>(edit->MaxLength / width + height + 3);
  return TuiSetDimensions(edit, width, height);
}

// The rows of the entry area, between the title row and the bottom border.
UINT16 EntryTop(const TuiPopupEdit* edit) {
  const UINT16 lines = edit->Width ? edit->MaxLength / edit->Width : 0;
  return static_cast<UINT16>(edit->Height > lines + 2 ? edit->Height - lines - 2 : 1);
}

// The entry's text as drawn: the characters themselves wrapped to the field, or one mask character
// per typed character.
PoolPtr<CHAR16> ShownText(const TuiPopupEdit* edit, UINT16 fieldWidth, UINTN* lines) {
  if (!edit->Masked) return PoolPtr<CHAR16>(TuiWrapText(edit->Text, fieldWidth, lines));
  const UINTN length = WideStrLen(edit->Text);
  PoolPtr<CHAR16> mask(static_cast<CHAR16*>(PoolAllocZeroed((length + 2) * sizeof(CHAR16))));
  if (!mask) return mask;
  for (UINTN i = 0; i < length; ++i) mask.Get()[i] = edit->MaskChar;
  mask.Get()[length] = kLineFeed;
  *lines = 1;
  return mask;
}

EFI_STATUS EditDraw(TuiObject* object) {
  TuiPopupEdit* edit = AsEdit(object);
  gTuiPopupMethods.Draw(object);
  const UINT8 attribute = TuiControlAttribute(edit);
  const UINT16 top = static_cast<UINT16>(edit->Row + EntryTop(edit));
  const UINT16 bottom = static_cast<UINT16>(edit->Row + (edit->Height > 2 ? edit->Height - 2 : 0));
  const UINT16 column = static_cast<UINT16>(edit->Column + 1);
  for (UINT16 row = top; row <= bottom && edit->BlankLine; ++row) TuiDrawText(column, row, edit->BlankLine, attribute);

  const UINT16 fieldWidth = edit->Width > 2 ? edit->Width - 2 : 1;
  UINTN lines = 0;
  PoolPtr<CHAR16> shown = ShownText(edit, fieldWidth, &lines);
  edit->CaretColumn = column;
  edit->CaretRow = top;
  edit->VisibleLines = 0;
  CHAR16* line = shown.Get();
  for (UINT16 row = top; line && *line && row <= bottom; ++row) {
    CHAR16* end = line;
    while (*end && *end != kLineFeed) ++end;
    const bool last = !end[0] || !end[1];
    *end = 0;
    TuiDrawText(column, row, line, attribute);
    ++edit->VisibleLines;
    // The caret: the cell after the last character, or the start of the next line after a full one.
    const UINTN width = TuiTextWidth(line);
    edit->CaretRow = row;
    edit->CaretColumn = static_cast<UINT16>(column + width);
    if (width >= fieldWidth) {
      edit->CaretRow = static_cast<UINT16>(row + 1);
      edit->CaretColumn = column;
    }
    if (last) break;
    line = end + 1;
  }
  TuiMarkDirtyRows(edit->Row, static_cast<UINT16>(edit->Row + edit->Height));
  return EFI_SUCCESS;
}

bool InsideBox(const TuiPopupEdit* edit, const POINTER_EVENT& pointer) {
  return pointer.Column >= edit->Column && pointer.Column < UINT32{edit->Column} + edit->Width &&
         pointer.Row >= edit->Row && pointer.Row < UINT32{edit->Row} + edit->Height;
}

// Reports the text to the callback: with the filled value record, or with none when cancelled.
void Report(TuiPopupEdit* edit, bool accepted) {
  if (!edit->Callback || !edit->CallbackCookie) return;
  auto* record = static_cast<CONTROL_CALLBACK_CONTEXT*>(edit->CallbackCookie);
  record->Store.VariableIndex = edit->Control.VariableIndex;
  record->Store.Offset = IfrGetVarOffset(edit->Control.Opcode);
  // The storage width is the question's; the text buffer is zero past the text and at least that
  // long, so the value read from it is the text padded with zeros.
  record->Store.Size = static_cast<UINT32>(std::min<UINTN>(IfrGetStorageWidth(edit->Control.Opcode), TextBytes(edit)));
  record->Store.Value = edit->Text;
  edit->Callback(edit->CallbackContext, edit, accepted ? record : nullptr);
}

// A key that maps to no editing action: a character to append, or something to refuse.
void TypeCharacter(TuiPopupEdit* edit, const KEY_RECORD& key) {
  const CHAR16 c = key.UnicodeChar;
  if (c == 0 || c == kCarriageReturn) {
    const bool lockKey = key.PhysicalKey == PhysicalKey::CapsLock || key.PhysicalKey == PhysicalKey::NumLock ||
                         key.PhysicalKey == PhysicalKey::ScrollLock;
    if (!lockKey && (key.ScanCode != 0 || c != 0)) HookInvoke(HOOK_INPUT_REJECTED, nullptr);
    return;
  }
  const bool allowed = !edit->Masked || (c >= kFirstPrintable && c <= kLastPrintable);
  const UINTN length = WideStrLen(edit->Text);
  if (!allowed || length >= edit->MaxLength || length + 1 >= edit->TextCapacity) {
    HookInvoke(HOOK_INPUT_REJECTED, nullptr);
    return;
  }
  TakeUndoCopy(edit);
  edit->Text[length] = c;
  TuiDraw(edit);
}

ACTION_CODE ActionOf(TuiPopupEdit* edit, TuiActionInput* input) {
  if (input->Kind == TUI_INPUT_KEY) return HookMapKeyToAction(&input->Data.Key);
  POINTER_EVENT pointer = input->Data.Pointer;
  const ACTION_CODE action = HookMapMouseToAction(&pointer);
  const bool select = action == ACTION_SELECT || action == ACTION_POINTER_EVENT_2;
  return select && !InsideBox(edit, input->Data.Pointer) ? ACTION_ESCAPE : action;
}

EFI_STATUS EditHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiPopupEdit* edit = AsEdit(object);
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  if (!edit->Text) return EFI_SUCCESS;
  switch (ActionOf(edit, input)) {
    case ACTION_LEFT:
    case ACTION_RIGHT:
    case ACTION_UP:
    case ACTION_DOWN:
    case ACTION_NEXT: TuiDraw(edit); break;
    case ACTION_SELECT:
      Report(edit, true);
      edit->Editing = 0;
      TuiDraw(edit);
      break;
    case ACTION_BACKSPACE:
      if (const UINTN length = WideStrLen(edit->Text)) {
        TakeUndoCopy(edit);
        edit->Text[length - 1] = 0;
        TuiDraw(edit);
      }
      break;
    case ACTION_ESCAPE:
      RestoreUndoCopy(edit);
      Report(edit, false);
      edit->Editing = 0;
      TuiDraw(edit);
      break;
    default:
      if (input->Kind == TUI_INPUT_KEY) TypeCharacter(edit, input->Data.Key);
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EditSetDimensions(TuiControl* control, UINT16 width, UINT16 height) {
  TuiPopupEdit* edit = static_cast<TuiPopupEdit*>(control);
  edit->Width = width;
  edit->Height = height;
  FreePoolAndClear(&edit->BlankLine);
  const UINT16 blanks = width > 2 ? width - 2 : 0;
  edit->BlankLine = static_cast<CHAR16*>(PoolAllocZeroed((blanks + 1u) * sizeof(CHAR16)));
  if (!edit->BlankLine) return EFI_OUT_OF_RESOURCES;
  for (UINT16 i = 0; i < blanks; ++i) edit->BlankLine[i] = u' ';
  return EFI_SUCCESS;
}

EFI_STATUS EditSetMasked(TuiPopupEdit* edit, UINT8 masked) {
  edit->Masked = masked;
  if (masked == 1) edit->MaskChar = kMaskCharacter;
  return EFI_SUCCESS;
}

EFI_STATUS EditSetText(TuiPopupEdit* edit, const CHAR16* text) {
  if (!text) text = u"";
  const UINTN needed = WideStrLen(text) + 1;
  if (!edit->Text || edit->TextCapacity < needed) {
    const EFI_STATUS status = Regrow(edit, static_cast<UINT32>(std::max<UINTN>(needed, edit->TextCapacity)));
    if (EFI_ERROR(status)) return status;
  }
  MemWipe(edit->Text, TextBytes(edit));
  std::memcpy(edit->Text, text, (std::min<UINTN>(needed, edit->TextCapacity) - 1) * sizeof(CHAR16));
  return EFI_SUCCESS;
}

EFI_STATUS EditCreate(TuiObject** object) {
  return TuiCreateAs<TuiPopupEdit>(object, gTuiPopupMethods.Create, &gTuiPopupEditMethods);
}

}  // namespace

TUI_POPUP_EDIT_METHODS gTuiPopupEditMethods = {
    {
        {
            EditCreate,
            EditDestroy,
            EditInitialize,
            EditDraw,
            EditHandleAction,
            TuiInherit<&gTuiPopupMethods, &TUI_OBJECT_METHODS::SetCallback>,
        },
        TuiSetFocusFlag,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetPosition>,
        EditSetDimensions,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetAttributes>,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::GetControlHeight>,
    },
    EditSetMasked,
    EditSetText,
};
