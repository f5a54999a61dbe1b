// TuiMemo: static text of several lines, word-wrapped and justified. It shows a SUBTITLE
// statement, the text of the title, help, navigation and footer frames, and the message of every
// message box. Its text is the title string of its opcode (the prompt of a SUBTITLE) in its
// record's HII handle; boxes and frames give it a SUBTITLE opcode of their own.
#pragma once

#include "textui/draw.h"
#include "textui/object.h"

struct TuiMemo : TuiControl {
  UINT8 Justify;  // TUI_JUSTIFY
  UINT16 LinesDrawn;
  UINT16 FirstLine;   // scroll position in wrapped lines (help frame)
  CHAR16* BlankLine;  // Width blanks
  UINT8 RefreshCountdown;
};

struct TUI_MEMO_METHODS : TUI_CONTROL_METHODS {
  // TUI_JUSTIFY; EFI_INVALID_PARAMETER for another value.
  EFI_STATUS (*SetJustify)(TuiMemo* memo, UINT8 justify);
};

extern TUI_MEMO_METHODS gTuiMemoMethods;

inline EFI_STATUS TuiMemoSetJustify(TuiMemo* memo, UINT8 justify) {
  return static_cast<const TUI_MEMO_METHODS*>(memo->Methods)->SetJustify(memo, justify);
}

// A SUBTITLE opcode whose prompt is a text to show (EFI_IFR_SUBTITLE: header, prompt, help,
// flags), for the memos of boxes and frames.
struct TUI_SUBTITLE_OPCODE {
  UINT8 Bytes[7];
};
TUI_SUBTITLE_OPCODE TuiSubtitleOpcode(EFI_STRING_ID prompt);
