// The screen layout of the text-mode setup pages: the two sizes the console may give (100 x 31
// and 80 x 24), the spacing constants of the controls and the six frames of a page.
#pragma once

#include "textui/object.h"

// One frame of a page: where it is, its colours and the state colours the page sets.
struct TUI_FRAME_LAYOUT {
  UINT32 FrameType;  // TUI_FRAME_TYPE
  UINT8 Visible;
  UINT8 Border;
  UINT16 Reserved;
  UINT8 Width;
  UINT8 Height;
  UINT8 Row;
  UINT8 Column;
  UINT8 Foreground;
  UINT8 Background;
  UINT8 StateColors[6];  // three foreground / background pairs
};
static_assert(sizeof(TUI_FRAME_LAYOUT) == 20);
static_assert(offsetof(TUI_FRAME_LAYOUT, Width) == 8);
static_assert(offsetof(TUI_FRAME_LAYOUT, Foreground) == 12);
static_assert(offsetof(TUI_FRAME_LAYOUT, StateColors) == 14);

constexpr UINTN kTuiFrameCount = 6;

// Left indent of the controls in a frame; a control is the frame's width less indent and 2.
extern UINT16 gTuiIndent;
// Width of the prompt column of the two-column controls.
extern UINT16 gTuiLabelColumnWidth;
// Gap between the prompt and value columns.
extern UINT16 gTuiValueGap;
// The frames of a page in the order the page creates them: title, menu, main, help, navigation,
// footer.
extern const TUI_FRAME_LAYOUT* gTuiFrameLayouts;

// Chooses the console mode, then the constants and frames of the column count it gave: the large
// layout for 100 columns, the small one for anything else. The status of the mode choice.
EFI_STATUS TuiApplyScreenLayout();
// Sets the constants and frames for the current screen size alone.
void TuiSelectLayoutConstants();
