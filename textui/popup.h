// TuiPopup: a box centred on the text screen over whatever is there: fill, shadow, border and a
// title line. In framed-title mode the title has a bordered area of its own above the box and the
// body text one below it. The pop-up edit, the message box and the popup list build on it.
#pragma once

#include "textui/object.h"

struct TuiPopup : TuiControl {
  CHAR16* Title;  // owned; drawn on the box's first row
  UINT8 Border;
  UINT16 FramedTitle;  // non-zero: framed-title mode
  CHAR16* Body;        // owned; the lines below the box in framed-title mode
  CHAR16* Text1;       // owned buffers that derived classes may use
  CHAR16* Text2;
};

extern TUI_CONTROL_METHODS gTuiPopupMethods;

EFI_STATUS TuiPopupCreate(TuiObject** object);

// Draws a title or body line of the pop-up on a row: centred on the screen and cut to the box, or
// for a password or string question word-wrapped inside the box.
void TuiPopupDrawLine(TuiPopup* popup, const CHAR16* text, UINT16 row);

// The rows a pop-up takes above and below its box in framed-title mode.
struct TUI_POPUP_FRAME {
  UINT16 Above;  // title area
  UINT16 Below;  // body area
};
TUI_POPUP_FRAME TuiPopupFrame(const TuiPopup* popup);
