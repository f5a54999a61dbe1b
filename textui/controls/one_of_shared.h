// What the one-of and the ordered list share: their option arrays and their prompt.
#pragma once

#include "textui/controls/controls.h"

// Reads the visible options again into the control's arrays; the count follows.
EFI_STATUS TuiOneOfRefreshOptions(TuiOneOf* control);
// Draws the prompt in the prompt colours; grayed draws it in dark grey.
void TuiOneOfDrawPrompt(TuiOneOf* control, bool grayed);
// The prompt's lines in a frame, or EFI_OUT_OF_RESOURCES when it is missing.
EFI_STATUS TuiOneOfPromptLines(TuiOneOf* control, TuiObject* frame, UINT16* lines);
// The value colours: focused or not, dark grey when grayed.
UINT8 TuiOneOfValueAttribute(const TuiOneOf* control, bool grayed);
// A timer input for the refresh countdown: the question is reloaded when it runs out.
EFI_STATUS TuiOneOfHandleTimer(TuiOneOf* control);
// A pop-up list over the control's options, or null.
TuiPopupList* TuiOneOfOpenPopup(TuiOneOf* control, TUI_CALLBACK done);
void TuiOneOfClosePopup(TuiOneOf* control);
