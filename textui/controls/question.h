// What the text-mode classes of the setup questions share: their colour items, the prompt cell,
// the pointer test, the refresh countdown and the help id.
#pragma once

#include "core/forms/records.h"
#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "textui/action_input.h"
#include "textui/object.h"

// The fifteen colour items of the controls, by position (item 0 is not used).
struct TUI_CONTROL_COLORS {
  UINT8 Item[16];
};
// The items as the colour hook gives them, with a frame's background over the background items
// while a frame is being filled (TuiColorOverrideScope).
TUI_CONTROL_COLORS TuiControlColors();

// While a page fills a frame, the background items (1, 3, 5, 7, 9 and 15) take the frame's
// background and a caller may set single items; everything is restored when the scope ends.
class TuiColorOverrideScope {
 public:
  explicit TuiColorOverrideScope(UINT8 background);
  ~TuiColorOverrideScope();
  TuiColorOverrideScope(const TuiColorOverrideScope&) = delete;
  TuiColorOverrideScope& operator=(const TuiColorOverrideScope&) = delete;
  void Set(UINTN item, UINT8 value);

 private:
  bool previousActive_;
  UINT8 previousMask_[16];
  UINT8 previousValue_[16];
};

constexpr UINT8 kTuiGrayForeground = 0x08;
constexpr UINT16 kTuiNoHelp = 0;

inline EFI_HII_HANDLE TuiControlHandle(const TuiControl* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(control->Control.HiiHandle));
}
inline UINT8 TuiRefreshTicks(const SETUP_CONTROL& control) {
  return static_cast<UINT8>((control.Flags & CF_REFRESH_TICKS) >> kRefreshTicksShift);
}
inline UINT8 TuiAttribute(UINT8 foreground, UINT8 background) { return static_cast<UINT8>(foreground | background); }

// A pool copy of a string of the control's package list; a missing string gives null.
CHAR16* TuiLoadControlString(const TuiControl* control, EFI_STRING_ID id);
// The same, with a missing string given as a single blank; null only without pool.
CHAR16* TuiLoadPromptOrBlank(EFI_HII_HANDLE handle, EFI_STRING_ID id);

// Draws a text in a cell of width cells from (column, row): on one line cut where it stops
// fitting, or word-wrapped over height lines when the cell is taller.
void TuiDrawCell(UINT16 column, UINT16 row, UINT16 width, UINT16 height, const CHAR16* text, UINT8 attribute);
// The lines of a text wrapped to width; at least 1.
UINT16 TuiWrappedLines(const CHAR16* text, UINTN width);
// Width less what is taken off, never below 1.
UINT16 TuiWidthLess(UINTN width, UINTN less);

// A pointer input whose cell lies on the control.
bool TuiPointerInside(const TuiControl* control, const TuiActionInput* input);
// The action of a key input, or of a pointer input (inside the control only, when asked).
ACTION_CODE TuiInputAction(const TuiControl* control, const TuiActionInput* input, bool pointerInsideOnly);

// One timer input on a countdown: TRUE when it ran out (and was loaded again from interval).
bool TuiCountDown(UINT8* countdown, UINT8 interval);

// The frame's page has an open edit somewhere (TuiPageIsEditing of the current page).
bool TuiCurrentPageIsEditing();
// The question's prompt: the record's own, else the opcode's.
UINT16 TuiPromptId(const TuiControl* control);

// The record a class callback receives for a value: filled and the callback run.
void TuiReportValue(TuiControl* control, UINT32 offset, UINT32 size, const void* value);
