#include "textui/pages/frame.h"

#include <algorithm>

#include "core/browser/pages.h"
#include "core/forms/conditions.h"
#include "core/forms/ifr_bytes.h"
#include "core/hooks/hooks.h"
#include "textui/action_input.h"
#include "textui/control_classes.h"
#include "textui/draw.h"
#include "textui/hot_keys.h"
#include "textui/screen.h"

TuiFrame* gTuiFrameBeingFilled = nullptr;
UINT32 gTuiScrollThumbStart = 0;
UINT32 gTuiScrollThumbEnd = 0;

namespace {

constexpr UINT8 kIndicatorAttribute = 0x71;
constexpr UINT16 kBorderLines = 2;

TuiFrame* AsFrame(TuiObject* object) { return static_cast<TuiFrame*>(object); }

bool IsMain(const TuiFrame* frame) { return frame->Layout.FrameType == TUI_FRAME_MAIN; }
UINT16 FrameRow(const TuiFrame* frame) { return frame->Layout.Row; }
UINT16 FrameHeight(const TuiFrame* frame) { return frame->Layout.Height; }
UINT16 ControlWidth(const TuiFrame* frame) {
  const UINT16 width = frame->Layout.Width;
  return width > gTuiIndent + 2 ? static_cast<UINT16>(width - gTuiIndent - 2) : 1;
}

TuiControl* ControlAt(const TuiFrame* frame, UINT32 index) {
  return index < frame->ControlCount ? frame->Controls[index] : nullptr;
}

bool Shown(const TuiFrame* frame, UINT32 index) { return TuiControlIsShown(frame->Controls[index]); }

// The control's lines as it reports them, at least one.
UINT16 LinesOf(TuiFrame* frame, UINT32 index) {
  UINT16 lines = 1;
  TuiControl* control = frame->Controls[index];
  if (EFI_ERROR(TuiGetControlHeight(control, frame, &lines)) || lines == 0) lines = 1;
  return lines;
}

const CONTROL_CLASS_ENTRY* ClassOf(UINT16 type) {
  for (const CONTROL_CLASS_ENTRY* entry = gControlClassTable; entry->ControlType; ++entry) {
    if (entry->ControlType == type) return entry;
  }
  return nullptr;
}

// --- the window

void Unfocus(TuiFrame* frame) {
  if (TuiControl* current = ControlAt(frame, frame->Current)) TuiSetFocus(current, FALSE);
  frame->Current = kTuiNoControl;
}

// The first control from..to (either direction, both included) that takes the focus.
bool FocusFirstAccepting(TuiFrame* frame, UINT32 from, UINT32 to) {
  const INT64 step = from <= to ? 1 : -1;
  for (INT64 i = from;; i += step) {
    if (Shown(frame, static_cast<UINT32>(i)) && TuiFrameSetCurrent(frame, static_cast<UINT32>(i))) return true;
    if (i == to) return false;
  }
}

// The nearest shown control before (up) or after (down) index; false when none.
bool NearestShownBeyond(const TuiFrame* frame, UINT32 index, bool up, UINT32* found) {
  if (up) {
    for (UINT32 i = index; i-- > 0;) {
      if (Shown(frame, i)) return *found = i, true;
    }
    return false;
  }
  for (UINT32 i = index + 1; i < frame->ControlCount; ++i) {
    if (Shown(frame, i)) return *found = i, true;
  }
  return false;
}

bool InWindow(const TuiFrame* frame, UINT32 index) {
  return index >= frame->FirstVisible && index <= frame->LastVisible;
}

void DropFocusOutsideWindow(TuiFrame* frame) {
  if (frame->Current != kTuiNoControl && !InWindow(frame, frame->Current)) Unfocus(frame);
}

UINT32 LastShown(const TuiFrame* frame) {
  for (UINT32 i = frame->ControlCount; i-- > 0;) {
    if (Shown(frame, i)) return i;
  }
  return kTuiNoControl;
}

// --- drawing

// Heights of the shown controls: all of them, before the first visible and before the last visible.
struct SHOWN_HEIGHTS {
  UINT32 Total = 0;
  UINT32 BeforeFirst = 0;
  UINT32 BeforeLast = 0;
};

SHOWN_HEIGHTS MeasureShown(TuiFrame* frame) {
  SHOWN_HEIGHTS heights;
  for (UINT32 i = 0; i < frame->ControlCount; ++i) {
    if (!Shown(frame, i)) continue;
    const UINT16 lines = LinesOf(frame, i);
    if (i < frame->FirstVisible) heights.BeforeFirst += lines;
    if (i < frame->LastVisible) heights.BeforeLast += lines;
    heights.Total += lines;
  }
  return heights;
}

void DrawIndicatorColumn(const TuiFrame* frame, UINT32 start, UINT32 end, UINT32 blocks, bool blank) {
  const UINT16 column = static_cast<UINT16>(frame->Layout.Column + frame->Layout.Width);
  const UINT32 first = FrameRow(frame);
  const UINT32 last = first + FrameHeight(frame) - 2;
  for (UINT32 row = first; row <= last; ++row) {
    CHAR16 cell[2] = {u' ', 0};
    if (!blank) {
      if (row == first) {
        cell[0] = BoxChar::UpTriangle;
      } else if (row == last) {
        cell[0] = BoxChar::DownTriangle;
      } else if (row > start && row < end && blocks) {
        cell[0] = BoxChar::FullBlock;
        --blocks;
      } else {
        cell[0] = BoxChar::LightShade;
      }
    }
    TuiDrawText(column, static_cast<UINT16>(row), cell, blank ? frame->Layout.Background : kIndicatorAttribute);
  }
}

// The thumb's rows follow the share of the shown lines above the window and within it.
void DrawScrollIndicator(TuiFrame* frame) {
  const SHOWN_HEIGHTS heights = MeasureShown(frame);
  const UINT32 r = FrameRow(frame), h = FrameHeight(frame);
  if (h < 3) return;
  UINT32 g = heights.Total;
  const UINT32 a = heights.BeforeFirst, u = heights.BeforeLast;
  bool exact = false;
  if (g == h) {
    g = h + 1;
    exact = true;
  }
  UINT32 s = r, e = r, j = 0, extra = 0;
  if (g != 0) {
    s = r + (h - 1) * a / g;
    e = r + (h - 1) * u / g;
    j = (h - 1) * (h - 2) / g;
    const UINT32 remainder = (h - 1) * (h - 2) % g;
    if (remainder * (h - 2) > (h - 2) / 2) extra = 1;
  }
  const bool movable = (frame->LastVisible != frame->ControlCount - 1 && s > h - 2) ||
                       frame->LastVisible == LastShown(frame) || (frame->FirstVisible != 0 && s == r);
  if (movable && r + a < h - 2 && exact) {
    s = r + a;
    e = s + j + 1;
  }
  if (e - s < 2 || j == 0) j = 1;
  if (e - s - 1 != j) {
    if (s + j + 1 > r + h - 2) s = r + h - j - 3;
    e = s + j + 1;
  }
  gTuiScrollThumbStart = s;
  gTuiScrollThumbEnd = e;
  if (frame->Overflowing) DrawIndicatorColumn(frame, s, e, j + extra, false);
}

// Places the window's shown controls from the frame's first row; the last one placed is the
// last visible. The focused control loses the focus when it is no longer shown.
void LayOutWindow(TuiFrame* frame) {
  UINT32 row = FrameRow(frame);
  const UINT32 bottom = FrameRow(frame) + FrameHeight(frame) - 1;
  UINT32 last = frame->FirstVisible;
  for (UINT32 i = frame->FirstVisible; i < frame->ControlCount; ++i) {
    TuiControl* control = frame->Controls[i];
    if (!Shown(frame, i)) {
      if (i == frame->Current) Unfocus(frame);
      last = i;
      continue;
    }
    const UINT16 lines = LinesOf(frame, i);
    if (frame->ControlCount > 1 && i > frame->FirstVisible && row + lines > bottom) break;
    if (IsMain(frame)) TuiSetDimensions(control, ControlWidth(frame), lines);
    TuiSetPosition(control, frame->Places[i].Column, static_cast<UINT16>(row));
    row += lines;
    last = i;
  }
  frame->LastVisible = last;
}

void ClearFrame(const TuiFrame* frame) {
  if (!frame->BlankLine) return;
  for (UINT16 row = 0; row + 1 < FrameHeight(frame); ++row) {
    TuiDrawText(frame->Layout.Column, static_cast<UINT16>(FrameRow(frame) + row), frame->BlankLine,
                frame->Layout.Background);
  }
}

void UpdateOverflowing(TuiFrame* frame) {
  if (TuiFrameOverflows(frame)) {
    UINT32 total = 0;
    for (UINT32 i = 0; i < frame->ControlCount; ++i) {
      if (Shown(frame, i)) total += LinesOf(frame, i);
    }
    if (frame->ControlCount > 1 && total >= FrameHeight(frame)) frame->Overflowing = 1;
    return;
  }
  frame->FirstVisible = 0;
  frame->Overflowing = 0;
  if (IsMain(frame) && frame->BlankLine) DrawIndicatorColumn(frame, 0, 0, 0, true);
}

EFI_STATUS FrameDraw(TuiObject* object) {
  TuiFrame* frame = AsFrame(object);
  if (!frame->Layout.Visible || frame->ControlCount == 0) return EFI_UNSUPPORTED;
  TuiControl* current = ControlAt(frame, frame->Current);
  if (current && current->Editing) return TuiDraw(current);
  if (current && frame->Layout.FrameType != TUI_FRAME_MENU && current->Focus && EFI_ERROR(TuiSetFocus(current, TRUE))) {
    Unfocus(frame);
  }
  ClearFrame(frame);
  UpdateOverflowing(frame);
  LayOutWindow(frame);
  if (frame->Current == kTuiNoControl && !FocusFirstAccepting(frame, frame->FirstVisible, frame->LastVisible)) {
    frame->Current = kTuiNoControl;
  }
  for (UINT32 i = frame->FirstVisible; i <= frame->LastVisible && i < frame->ControlCount; ++i) {
    TuiDraw(frame->Controls[i]);
  }
  if (IsMain(frame) && frame->BlankLine) DrawScrollIndicator(frame);
  TuiMarkDirtyRows(FrameRow(frame), static_cast<UINT16>(FrameRow(frame) + FrameHeight(frame) - 1));
  return EFI_SUCCESS;
}

// --- input

// Scrolls page by page until the window reaches the end; bounded by the number of controls.
void PageToEnd(TuiFrame* frame, bool up) {
  for (UINT32 turn = 0; turn <= frame->ControlCount; ++turn) {
    if (up ? frame->FirstVisible == 0 : frame->LastVisible + 1 >= frame->ControlCount) return;
    const UINT32 before = up ? frame->FirstVisible : frame->LastVisible;
    up ? TuiFramePageUp(frame) : TuiFramePageDown(frame);
    if ((up ? frame->FirstVisible : frame->LastVisible) == before) return;
  }
}

EFI_STATUS HandleNavigation(TuiFrame* frame, ACTION_CODE action) {
  switch (action) {
    case ACTION_UP: return TuiFrameMoveFocus(frame, TRUE);
    case ACTION_DOWN: return TuiFrameMoveFocus(frame, FALSE);
    case ACTION_PAGE_UP: return TuiFramePageUp(frame);
    case ACTION_PAGE_DOWN: return TuiFramePageDown(frame);
    case ACTION_HOME: PageToEnd(frame, true); return EFI_SUCCESS;
    case ACTION_END: PageToEnd(frame, false); return EFI_SUCCESS;
    default: return EFI_UNSUPPORTED;
  }
}

// A key leaves the focused control only when the page's inconsistency checks let it.
bool PageLetsKeyLeave(const TuiFrame* frame) {
  const SETUP_PAGE* page = nullptr;
  if (EFI_ERROR(PageGetRecord(frame->PageNumber, &page)) || !page) return true;
  return !PageCheckInconsistent(page);
}

EFI_STATUS FrameHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiFrame* frame = AsFrame(object);
  if (frame->ControlCount == 0) return EFI_UNSUPPORTED;
  if (input->Kind == TUI_INPUT_TIMER) {
    EFI_STATUS result = EFI_UNSUPPORTED;
    for (UINT32 i = 0; i < frame->ControlCount; ++i) {
      if (!EFI_ERROR(TuiHandleAction(frame->Controls[i], input))) result = EFI_SUCCESS;
    }
    return result;
  }
  TuiControl* current = ControlAt(frame, frame->Current);
  if (input->Kind == TUI_INPUT_POINTER) return current ? TuiHandleAction(current, input) : EFI_UNSUPPORTED;
  if (input->Kind != TUI_INPUT_KEY) return EFI_UNSUPPORTED;
  if (current && !EFI_ERROR(TuiHandleAction(current, input))) return EFI_SUCCESS;
  if (input->Kind != TUI_INPUT_KEY) return EFI_UNSUPPORTED;  // consumed and cleared on the way
  const KEY_RECORD key = input->Data.Key;
  const ACTION_CODE action = HookMapKeyToAction(&key);
  if ((action != ACTION_NONE || TuiIsHotKey(&key)) && !PageLetsKeyLeave(frame)) {
    TuiActionInputClear(input);
    return EFI_SUCCESS;
  }
  return HandleNavigation(frame, action);
}

EFI_STATUS FrameInitialize(TuiObject* object, const void* record) {
  const auto* layout = static_cast<const TUI_FRAME_LAYOUT*>(record);
  if (!layout) return EFI_INVALID_PARAMETER;
  TuiFrame* frame = AsFrame(object);
  frame->Layout = *layout;
  frame->FirstVisible = 0;
  frame->LastVisible = 0;
  frame->Current = kTuiNoControl;
  if (frame->PageNumber != 0 && !frame->BlankLine) {
    frame->BlankLine = static_cast<CHAR16*>(PoolAllocZeroed((layout->Width + 1u) * sizeof(CHAR16)));
    if (!frame->BlankLine) return EFI_OUT_OF_RESOURCES;
    for (UINT16 i = 0; i < layout->Width; ++i) frame->BlankLine[i] = u' ';
  }
  return EFI_SUCCESS;
}

EFI_STATUS FrameDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiObjectMethods.Destroy(object, FALSE);
  TuiFrame* frame = AsFrame(object);
  for (UINT32 i = 0; i < frame->ControlCount; ++i) TuiDestroy(frame->Controls[i], TRUE);
  FreePoolAndClear(&frame->Controls);
  FreePoolAndClear(&frame->BlankLine);
  FreePoolAndClear(&frame->Places);
  FreePoolAndClear(&frame->Scratch);
  frame->ControlCount = 0;
  IfrBlockRemove(frame->MemoOpcode);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

template <typename T, UINTN ElementSize = sizeof(T)>
EFI_STATUS Grow(T** array, UINT32 count) {
  T* grown = static_cast<T*>(PoolAllocZeroed((count + 1u) * ElementSize));
  if (!grown) return EFI_OUT_OF_RESOURCES;
  if (*array) std::copy(*array, *array + count, grown);
  FreePoolAndClear(array);
  *array = grown;
  return EFI_SUCCESS;
}

// The last control that fits from the first, as the frame was when the control was added.
void RecomputeLastAdded(TuiFrame* frame) {
  const UINT32 height = frame->Layout.Border
                            ? (FrameHeight(frame) > kBorderLines ? FrameHeight(frame) - kBorderLines : 0)
                            : FrameHeight(frame);
  UINT32 lines = 0;
  for (UINT32 i = frame->FirstVisible; i < frame->ControlCount; ++i) {
    lines += frame->Controls[i]->Height ? frame->Controls[i]->Height : 1;
    if (lines > height) break;
    frame->LastVisible = i;
  }
}

EFI_STATUS FrameAddControl(TuiFrame* frame, const SETUP_CONTROL* record) {
  if (!record) return EFI_INVALID_PARAMETER;
  gTuiFrameBeingFilled = frame;
  const UINT16 type = ControlType(*record);
  const CONTROL_CLASS_ENTRY* entry = ClassOf(type);
  if (!entry) {
    if (type == CTRL_NONE) ++frame->SkippedRecords;
    return EFI_UNSUPPORTED;
  }
  TuiControl* control = nullptr;
  EFI_STATUS status = TuiNew(*entry->Methods, &control);
  if (EFI_ERROR(status)) return status;
  if (entry->HasCallback) TuiSetCallback(control, frame, entry->ClassCallback, entry->CallbackContext);
  status = TuiInitialize(control, record);
  if (EFI_ERROR(status)) {
    TuiDestroy(control, TRUE);
    return status;
  }
  if (EFI_ERROR(Grow<TuiControl*, sizeof(void*)>(&frame->Controls, frame->ControlCount)) ||
      EFI_ERROR(Grow(&frame->Places, frame->ControlCount)) || EFI_ERROR(Grow(&frame->Scratch, frame->ControlCount))) {
    TuiDestroy(control, TRUE);
    return EFI_OUT_OF_RESOURCES;
  }
  const UINT16 width = frame->Layout.FrameType == TUI_FRAME_MENU ? frame->Layout.Width : ControlWidth(frame);
  TuiSetDimensions(control, width, 1);
  control->FrameType = frame->Layout.FrameType;
  const UINT32 index = frame->ControlCount++;
  frame->Controls[index] = control;
  // The tab strip spans the whole menu frame; the other controls keep the indent.
  const bool menu = frame->Layout.FrameType == TUI_FRAME_MENU;
  const UINT16 column = static_cast<UINT16>(frame->Layout.Column + (menu ? 0 : gTuiIndent));
  const UINT16 row = static_cast<UINT16>(FrameRow(frame) + index);
  TuiSetPosition(control, column, row);
  frame->Places[index] = {row, column};
  RecomputeLastAdded(frame);
  return EFI_SUCCESS;
}

EFI_STATUS FrameCreate(TuiObject** object) {
  return TuiCreateAs<TuiFrame>(object, gTuiObjectMethods.Create, &gTuiFrameMethods);
}

}  // namespace

TUI_FRAME_METHODS gTuiFrameMethods = {
    {
        FrameCreate,
        FrameDestroy,
        FrameInitialize,
        FrameDraw,
        FrameHandleAction,
        TuiInherit<&gTuiObjectMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    FrameAddControl,
};

BOOLEAN TuiControlIsShown(const TuiControl* control) {
  const CONTROL_CONDITION condition = ControlGetCondition(&control->Control);
  return condition == CONDITION_NONE || condition == CONDITION_GRAYED_OUT;
}

BOOLEAN TuiFrameSetCurrent(TuiFrame* frame, UINT32 index) {
  TuiControl* control = ControlAt(frame, index);
  if (!control || EFI_ERROR(TuiSetFocus(control, TRUE))) return FALSE;
  for (UINT32 i = 0; i < frame->ControlCount; ++i) {
    if (i != index) TuiSetFocus(frame->Controls[i], FALSE);
  }
  frame->Current = index;
  return TRUE;
}

void TuiFrameGetVisibleRange(TuiFrame* frame, TUI_WINDOW_END which) {
  if (frame->ControlCount == 0) return;
  const UINT32 height = FrameHeight(frame);
  UINT32 lines = 0;
  if (which == TUI_FIND_LAST) {
    UINT32 last = frame->FirstVisible;
    for (UINT32 i = frame->FirstVisible; i < frame->ControlCount; ++i) {
      if (Shown(frame, i)) {
        const UINT16 h = LinesOf(frame, i);
        // The window keeps its first control however tall it is.
        if (i > frame->FirstVisible && lines + h >= height) break;
        lines += h;
      }
      last = i;
    }
    frame->LastVisible = last;
    return;
  }
  UINT32 first = frame->LastVisible;
  for (UINT32 i = frame->LastVisible + 1; i-- > 0;) {
    if (Shown(frame, i)) {
      const UINT16 h = LinesOf(frame, i);
      if (i < frame->LastVisible && lines + h >= height) break;
      lines += h;
    }
    first = i;
  }
  frame->FirstVisible = first;
}

BOOLEAN TuiFrameOverflows(TuiFrame* frame) {
  UINT32 total = 0;
  for (UINT32 i = 0; i < frame->ControlCount; ++i) {
    if (!Shown(frame, i)) continue;
    const UINT16 lines = LinesOf(frame, i);
    if (IsMain(frame)) TuiSetDimensions(frame->Controls[i], ControlWidth(frame), lines);
    total += lines;
  }
  return frame->Overflowing && total < FrameHeight(frame) ? FALSE : TRUE;
}

EFI_STATUS TuiFrameMoveFocus(TuiFrame* frame, BOOLEAN up) {
  if (frame->ControlCount == 0) return EFI_UNSUPPORTED;
  const UINT32 edge = up ? frame->FirstVisible : frame->LastVisible;
  const UINT32 start = frame->Current != kTuiNoControl ? frame->Current : edge;
  // Inside the window, nearest first.
  if (start != edge) {
    const UINT32 from = up ? start - 1 : start + 1;
    if (FocusFirstAccepting(frame, from, edge)) return EFI_SUCCESS;
  }
  UINT32 beyond = 0;
  if (NearestShownBeyond(frame, edge, up, &beyond)) {
    if (up) {
      frame->FirstVisible = beyond;
      TuiFrameGetVisibleRange(frame, TUI_FIND_LAST);
    } else {
      frame->LastVisible = beyond;
      TuiFrameGetVisibleRange(frame, TUI_FIND_FIRST);
    }
    TuiFrameSetCurrent(frame, beyond);
  } else {
    const UINT32 lastShown = LastShown(frame);
    if (lastShown == kTuiNoControl) {
      frame->FirstVisible = 0;
      TuiFrameGetVisibleRange(frame, TUI_FIND_LAST);
      return EFI_UNSUPPORTED;
    }
    if (up) {
      frame->LastVisible = lastShown;
      TuiFrameGetVisibleRange(frame, TUI_FIND_FIRST);
      FocusFirstAccepting(frame, frame->LastVisible, frame->FirstVisible);
    } else {
      frame->FirstVisible = 0;
      TuiFrameGetVisibleRange(frame, TUI_FIND_LAST);
      FocusFirstAccepting(frame, frame->FirstVisible, frame->LastVisible);
    }
  }
  DropFocusOutsideWindow(frame);
  return EFI_SUCCESS;
}

EFI_STATUS TuiFramePageUp(TuiFrame* frame) {
  if (frame->ControlCount == 0) return EFI_UNSUPPORTED;
  if (frame->FirstVisible != 0) {
    frame->LastVisible = frame->FirstVisible - 1;
    TuiFrameGetVisibleRange(frame, TUI_FIND_FIRST);
    if (frame->FirstVisible == 0) TuiFrameGetVisibleRange(frame, TUI_FIND_LAST);
  }
  if (!FocusFirstAccepting(frame, frame->FirstVisible, frame->LastVisible)) Unfocus(frame);
  return EFI_SUCCESS;
}

EFI_STATUS TuiFramePageDown(TuiFrame* frame) {
  if (frame->ControlCount == 0) return EFI_UNSUPPORTED;
  if (frame->LastVisible + 1 < frame->ControlCount) {
    frame->FirstVisible = frame->LastVisible + 1;
    TuiFrameGetVisibleRange(frame, TUI_FIND_LAST);
    if (frame->LastVisible + 1 >= frame->ControlCount) TuiFrameGetVisibleRange(frame, TUI_FIND_FIRST);
  }
  if (!FocusFirstAccepting(frame, frame->LastVisible, frame->FirstVisible)) Unfocus(frame);
  return EFI_SUCCESS;
}
