// Handlers that the controls share: the hover start and end that every widget with a hover
// look uses, the state change that hides or shows a control, and the hand-over of an owned
// text to the label that shows it.
#pragma once

#include "gui/toolkit/control.h"

class CTextElement;

// Ignored while disabled, hidden or already hovering; else the base enter, then the look.
// True when the hover started.
bool ControlHoverStart(CControl* control, INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
// Ignored while disabled or hidden; else the base leave, then the look.
bool ControlHoverEnd(CControl* control, INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
// The base state change; hidden hides the view, any other state refreshes the look.
void ControlSetStateCommon(CControl* control, INT32 state);

// The label shows text (owned by the caller from now on, in *owned) and the text it showed
// before is freed only after the label lets go of it. A null text empties the label.
void LabelTakeText(CTextElement* label, CHAR16** owned, CHAR16* text);
// Characters of a text up to its terminator, at most limit.
UINT32 TextLength(const CHAR16* text, UINT32 limit = 0xFFFF);
// The view's foreground colour becomes argb when argb is given (not 0) and differs.
void ApplyTextColour(CViewElement* view, UINT32 argb);
// The view's background becomes argb when it differs; a 0 is applied only with allowZero.
void ApplyBackground(CViewElement* view, UINT32 argb, bool allowZero);
// The parent's first ancestor view (from the parent up) whose owner is a control; null at the root.
CViewElement* NearestOwnedAncestor(CViewElement* view);
