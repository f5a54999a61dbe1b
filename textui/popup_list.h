// TuiPopupList: a centred pop-up box holding a vertical list, one item of it selected. The list
// scrolls, with arrows and a thumb, when it is longer than the screen allows; the chosen item is
// reported through the callback: callback(context, list, pointer to the index) when an item is
// chosen, callback(context, list, null) when the list is left.
//
// Option mode lists the options of a ONE_OF or CHECKBOX question (Initialize). Item mode lists a
// caller's POST_MENU_ITEMs with separators, disabled items and hot keys, under a title area and
// above a help text (SetItems).
#pragma once

#include "core/post/post_display.h"
#include "textui/popup.h"
#include "textui/screen.h"

// How an item of item mode behaves.
enum TUI_LIST_ITEM_KIND : UINT8 {
  TUI_ITEM_NORMAL = 0,    // shown, selected by moving and by its hot key, counted for the width
  TUI_ITEM_DISABLED = 1,  // shown grey, passed over by moving, its hot key ignored
  TUI_ITEM_HOT_KEY = 2,   // its hot key reports it without moving the selection; not counted
  TUI_ITEM_STATIC = 3,    // reached only by moving; not counted
};

// The items of item mode.
struct TUI_LIST_ITEMS {
  EFI_STRING_ID TitleId;  // 0: none
  UINT16 Count;
  UINT32 Reserved0;
  const POST_MENU_ITEM* Items;
  EFI_STRING_ID HelpId;  // 0: none; shown below the list
  UINT8 Reserved1[6];
  const SETUP_CONTROL* Control;  // copied into the list when given; its HII handle holds the strings
  UINT16 HiddenTail;             // trailing items never shown nor reached by moving
  UINT8 Reserved2[6];
};
static_assert(sizeof(TUI_LIST_ITEMS) == 40);
static_assert(offsetof(TUI_LIST_ITEMS, Items) == 8);
static_assert(offsetof(TUI_LIST_ITEMS, HelpId) == 16);
static_assert(offsetof(TUI_LIST_ITEMS, Control) == 24);
static_assert(offsetof(TUI_LIST_ITEMS, HiddenTail) == 32);

struct TuiPopupList : TuiPopup {
  EFI_HII_HANDLE HiiHandle;  // of the title and the items
  UINT16 Selected;
  UINT16 FirstVisible;
  UINT16 LastVisible;
  EFI_HII_HANDLE OptionsHandle;  // option mode: of the option strings
  UINT16* OptionIds;             // option mode
  UINT64* OptionValues;
  POST_MENU_ITEM* Items;  // item mode: a copy of the caller's
  UINT16 ItemCount;
  UINT16 HiddenTail;
  UINT8 Scrolling;
  UINT16 ReportedIndex;  // the index a hot key of kind 2 reports
  TUI_SCREEN_BUFFER* SavedScreen;
};

struct TUI_POPUP_LIST_METHODS : TUI_CONTROL_METHODS {
  EFI_STATUS (*SetItems)(TuiPopupList* list, const TUI_LIST_ITEMS* items);
};

extern TUI_POPUP_LIST_METHODS gTuiPopupListMethods;

inline EFI_STATUS TuiPopupListSetItems(TuiPopupList* list, const TUI_LIST_ITEMS* items) {
  return static_cast<const TUI_POPUP_LIST_METHODS*>(list->Methods)->SetItems(list, items);
}

// The title of the box, cut to the screen; the box is made wide enough for it.
void TuiPopupListSetTitle(TuiPopupList* list, EFI_STRING_ID titleId);
// The end of both set-ups: margins, the first window, colours, and the screen under the box saved.
void TuiPopupListLayout(TuiPopupList* list);
