// TuiPopupEdit: a pop-up box with a text entry field, plain or masked. It edits the text of a
// STRING or PASSWORD question (or of a record a caller built): typed characters are appended up to
// the question's maximum length, Backspace removes the last one, Enter reports the text and Escape
// puts back the text as it was before the first change.
//
// The entry buffer, its undo copy and every buffer replaced on the way are wiped before they go
// back to the pool: a masked edit holds a password.
#pragma once

#include "textui/object.h"
#include "textui/popup.h"
#include "textui/screen.h"

struct TuiPopupEdit : TuiPopup {
  TUI_SCREEN_BUFFER* SavedScreen;  // taken by Initialize, put back by Destroy
  UINT8 Masked;
  UINT16 VisibleLines;  // entry lines used by the last Draw
  CHAR16* BlankLine;    // Width - 2 blanks
  UINT16 MaxLength;     // characters
  CHAR16* Text;         // TextCapacity characters, zero past the text's end
  CHAR16* Undo;         // the text before the first change
  UINT32 TextCapacity;  // characters of Text and Undo, terminator included
  CHAR16 MaskChar;
  UINT16 CaretColumn;  // the cell after the text, as the last Draw left it
  UINT16 CaretRow;
};

struct TUI_POPUP_EDIT_METHODS : TUI_CONTROL_METHODS {
  EFI_STATUS (*SetMasked)(TuiPopupEdit* edit, UINT8 masked);
  // Copies a text (null: empty) into the entry buffer; called before Initialize, which keeps it.
  EFI_STATUS (*SetText)(TuiPopupEdit* edit, const CHAR16* text);
};

extern TUI_POPUP_EDIT_METHODS gTuiPopupEditMethods;

inline const TUI_POPUP_EDIT_METHODS* TuiPopupEditMethodsOf(const TuiPopupEdit* edit) {
  return static_cast<const TUI_POPUP_EDIT_METHODS*>(edit->Methods);
}
inline EFI_STATUS TuiPopupEditSetMasked(TuiPopupEdit* edit, UINT8 masked) {
  return TuiPopupEditMethodsOf(edit)->SetMasked(edit, masked);
}
inline EFI_STATUS TuiPopupEditSetText(TuiPopupEdit* edit, const CHAR16* text) {
  return TuiPopupEditMethodsOf(edit)->SetText(edit, text);
}
