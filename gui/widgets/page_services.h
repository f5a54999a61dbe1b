// What the controls need of the page layer above them: the message box, the on-screen
// keyboard and the list popup's modal dialog. The page layer fills gWidgetPageServices when the
// front end starts; an entry left null is a service that is not there (nothing is shown).
#pragma once

#include "resources/string_ids.h"
#include "uefi/base.h"

// The on-screen keyboard layouts an entry field asks for.
enum ENTRY_KEYBOARD_LAYOUT : UINT32 {
  ENTRY_KEYBOARD_OTHER = 0,
  ENTRY_KEYBOARD_DECIMAL = 1,
  ENTRY_KEYBOARD_HEXADECIMAL = 2,
  ENTRY_KEYBOARD_TEXT = 3,
};

struct WIDGET_PAGE_SERVICES {
  // A modal one-button box with two of the driver's own strings; returns when it is closed.
  void (*ShowMessageBox)(UINT16 titleId, UINT16 messageId);
  // The same texts on the non-modal message-box page, shown over the page.
  void (*ShowMessagePage)(UINT16 titleId, UINT16 messageId);
  // Shows the current page again with the focus on the node of this binding data.
  void (*ShowCurrentPage)(void* bindingData);
  void (*ShowEntryKeyboard)(UINT32 layout);
  void (*HideEntryKeyboard)();
  // Whether the keyboard's own window is on screen (a release inside it keeps it open).
  bool (*EntryKeyboardWindowShowing)();
  // A row of a list popup was picked: true when a modal dialog takes the index (and ends its
  // loop), false when the list reports it to its own callback.
  bool (*TakePopupChoice)(INT32 index);
};

extern WIDGET_PAGE_SERVICES gWidgetPageServices;

// The driver's own strings that the controls show.
constexpr UINT16 kStringErrorTitle = STR_TUI_ERROR;
constexpr UINT16 kStringInvalidInputRange = STR_TUI_INVALID_RANGE;
constexpr UINT16 kStringWarningTitle = STR_LINE_LIMIT_TITLE;
constexpr UINT16 kStringLineLimit = STR_LINE_LIMIT;

// Bits of gEditStepKeyFlags: the plus or minus key that committed a text field, readable by
// other drivers while the commit runs.
constexpr UINT8 kEditStepPlus = 0x01;
constexpr UINT8 kEditStepMinus = 0x02;
extern UINT8 gEditStepKeyFlags;
