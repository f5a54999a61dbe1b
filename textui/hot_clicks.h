// Hot clicks: screen rectangles of the text-mode setup pages that run a handler when the pointer
// selects inside them, wherever the focus is. The application makes one TuiHotClick per entry
// of gTuiHotClickTable and offers those of the current screen size every pointer action.
#pragma once

#include "textui/object.h"

// Called as handler(application, hot click, cookie).
using HOT_CLICK_HANDLER = void (*)(TuiObject* context, TuiObject* hotClick, void* cookie);

struct TUI_HOT_CLICK_ENTRY {
  UINT32 FirstColumn;  // the rectangle, inclusive
  UINT32 FirstRow;
  UINT32 LastColumn;
  UINT32 LastRow;
  HOT_CLICK_HANDLER Handler;
  UINT64 UserData;  // copied into the hot click, not used
};
static_assert(sizeof(TUI_HOT_CLICK_ENTRY) == 32);
static_assert(offsetof(TUI_HOT_CLICK_ENTRY, Handler) == 16);

// Entries 0-2 serve the 100 x 31 screen, 3-5 the 80 x 24 screen; the seventh is empty.
constexpr UINTN kHotClickCount = 7;
extern const TUI_HOT_CLICK_ENTRY gTuiHotClickTable[kHotClickCount];

struct TuiHotClick : TuiObject {
  UINT32 FirstColumn;
  UINT32 FirstRow;
  UINT32 LastColumn;
  UINT32 LastRow;
  UINT64 UserData;
};

extern TUI_OBJECT_METHODS gTuiHotClickMethods;

// The handlers of the main and navigation areas.
void TuiOnMainAreaClick(TuiObject* context, TuiObject* hotClick, void* cookie);
void TuiOnNavigationClick(TuiObject* context, TuiObject* hotClick, void* cookie);
