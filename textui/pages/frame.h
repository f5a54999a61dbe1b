// TuiFrame: one of the six frames of a text-mode page. A screen rectangle with its colours and an
// ordered list of controls made from the page's SETUP_CONTROL records through
// gControlClassTable. It lays out the shown controls from the top, keeps one of them focused,
// scrolls by control and by page, draws a scroll indicator beside the main frame, and offers
// every key to the focused control before it moves the focus itself.
#pragma once

#include "textui/object.h"
#include "textui/pages/layout.h"

constexpr UINT32 kTuiNoControl = 0xFFFFFFFF;

struct TUI_CONTROL_PLACE {
  UINT16 Row;
  UINT16 Column;
};

struct TuiFrame : TuiObject {
  TUI_FRAME_LAYOUT Layout;
  UINT16 PageNumber;  // of the page that owns the frame; 0 is the exit page
  UINT32 ControlCount;
  UINT32 SkippedRecords;  // records of control type 0 that were offered and not added
  UINT32 Current;         // the focused control, kTuiNoControl for none
  TuiControl** Controls;  // owned, with the controls
  CHAR16* BlankLine;      // as wide as the frame; pages other than 0 only
  UINT8 Overflowing;      // the shown controls are taller than the frame
  UINT32 FirstVisible;    // the window of controls drawn
  UINT32 LastVisible;
  TUI_CONTROL_PLACE* Places;  // where each control was placed when added
  UINT32* Scratch;            // ControlCount entries
  UINT8 MemoOpcode[7];        // the SUBTITLE that carries a text frame's string
};

struct TUI_FRAME_METHODS : TUI_OBJECT_METHODS {
  // Makes a control of the record's class and appends it; EFI_UNSUPPORTED for a control type
  // without a class, or the control's Initialize error.
  EFI_STATUS (*AddControl)(TuiFrame* frame, const SETUP_CONTROL* record);
};

extern TUI_FRAME_METHODS gTuiFrameMethods;

inline EFI_STATUS TuiFrameAddControl(TuiFrame* frame, const SETUP_CONTROL* record) {
  return static_cast<const TUI_FRAME_METHODS*>(frame->Methods)->AddControl(frame, record);
}

// The frame whose AddControl runs, for the controls that look at it while they are made.
extern TuiFrame* gTuiFrameBeingFilled;
// Rows of the scroll thumb of the main frame, as its last Draw placed it.
extern UINT32 gTuiScrollThumbStart;
extern UINT32 gTuiScrollThumbEnd;

// Gives the focus to the control at index: FALSE when it refuses or the index is past the end.
BOOLEAN TuiFrameSetCurrent(TuiFrame* frame, UINT32 index);
EFI_STATUS TuiFrameMoveFocus(TuiFrame* frame, BOOLEAN up);
EFI_STATUS TuiFramePageUp(TuiFrame* frame);
EFI_STATUS TuiFramePageDown(TuiFrame* frame);

enum TUI_WINDOW_END : UINT8 {
  TUI_FIND_LAST = 0,   // from the first visible control forward
  TUI_FIND_FIRST = 1,  // from the last visible control backward
};
// Completes the window of visible controls from its other end.
void TuiFrameGetVisibleRange(TuiFrame* frame, TUI_WINDOW_END which);
// Sizes the shown controls of the main frame. FALSE only when the frame was overflowing and the
// shown controls now fit.
BOOLEAN TuiFrameOverflows(TuiFrame* frame);
// A control is shown unless its condition hides it.
BOOLEAN TuiControlIsShown(const TuiControl* control);
// The focused control, or null.
inline TuiControl* TuiFrameCurrentControl(const TuiFrame* frame) {
  return frame && frame->Current < frame->ControlCount ? frame->Controls[frame->Current] : nullptr;
}
