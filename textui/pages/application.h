// TuiApplication: the root of the text-mode setup pages. It owns the action input, one TuiPage
// per entry of the page list, the global hot keys and the hot-click areas. Nothing in the driver
// creates one at start-up (setup runs the graphical front end); whoever wants a text-mode setup
// creates it, sets gTuiApplication and drives it with TuiApplicationRunOnce.
#pragma once

#include "core/setup_data/setup_data.h"
#include "textui/action_input.h"
#include "textui/hot_clicks.h"
#include "textui/hot_keys.h"
#include "textui/pages/page.h"

enum TUI_PAGE_CHANGE : UINT32 {
  TUI_CHANGE_NONE = 0,
  TUI_CHANGE_MENU_BAR = 1,    // a tab was chosen
  TUI_CHANGE_NAVIGATION = 2,  // reached through a link or by going back
};

struct TuiApplication : TuiObject {
  TuiActionInput* Input;
  UINT32 CurrentPage;  // index into Pages
  UINT32 PageCount;
  TuiPage** Pages;  // a null slot stands for a page record without a form set
  UINT64 HotKeyCount;
  TuiHotKey** HotKeys;
  UINT64 HotClickCount;
  TuiHotClick** HotClicks;
  UINT8 PageChanged;  // another page became current
  UINT8 Exit;         // set by the exit actions
  UINT32 ChangeKind;  // TUI_PAGE_CHANGE; cleared by the page's Draw
};

struct TUI_APPLICATION_METHODS : TUI_OBJECT_METHODS {
  EFI_STATUS (*AddPage)(TuiApplication* application, const SETUP_PAGE* page);
};

extern TUI_APPLICATION_METHODS gTuiApplicationMethods;
// The application while it exists; every user checks it first.
extern TuiApplication* gTuiApplication;

inline EFI_STATUS TuiApplicationAddPage(TuiApplication* application, const SETUP_PAGE* page) {
  return static_cast<const TUI_APPLICATION_METHODS*>(application->Methods)->AddPage(application, page);
}

// The current page of gTuiApplication, or null.
TuiPage* TuiApplicationCurrentPage();
// Makes a page current when it exists; FALSE leaves the current page.
BOOLEAN TuiApplicationSetCurrentPage(UINT32 index);
// Builds every page again from the page list (after form sets changed); the current page stays
// when it still exists.
EFI_STATUS TuiApplicationRebuildPages(TuiApplication* application);

// The page slots: one per page of the list, made again or destroyed together.
EFI_STATUS TuiApplicationAddAllPages(TuiApplication* application, const OFFSET_LIST* list);
void TuiApplicationDestroyPages(TuiApplication* application);

// One pass of a text-mode setup: draw the current page and flush, poll an action, offer it to the
// current page and then to the application (its hot keys and hot clicks). The status of the
// handling, EFI_NOT_READY when no action came.
EFI_STATUS TuiApplicationRunOnce(TuiApplication* application);
