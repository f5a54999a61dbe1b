// How the setup questions meet their text-mode classes: the records that the class callbacks get
// (one static record per kind, filled by the control right before each call and valid only
// during it), and gControlClassTable, which names for every control type its class and the class
// callback that stores the control's result.
#pragma once

#include "textui/object.h"

enum TUI_CALLBACK_KIND : UINT32 {
  TUI_CALLBACK_SUBMENU = 1,         // Page: the destination page
  TUI_CALLBACK_VALUE_STORE = 2,     // Store: a value to store
  TUI_CALLBACK_BUTTON_CHOSEN = 3,   // Button: the button of a message box
  TUI_CALLBACK_PASSWORD_STORE = 7,  // Store: an entered password, Size = maximum length * 2
  TUI_CALLBACK_MENU_BAR = 8,        // Page: the page chosen on the menu bar
};

struct CONTROL_CALLBACK_CONTEXT {
  UINT32 Kind;  // TUI_CALLBACK_KIND
  UINT32 Size;  // bytes of the record of this kind
  union {
    struct {
      UINT16 PageIndex;
    } Page;
    struct {
      UINT32 VariableIndex;
      UINT32 Offset;
      UINT32 Size;
      const void* Value;  // Size bytes; a text for a string or password question
    } Store;
    struct {
      UINT8 Choice;
    } Button;
  };
};
static_assert(offsetof(CONTROL_CALLBACK_CONTEXT, Store.VariableIndex) == 8);
static_assert(offsetof(CONTROL_CALLBACK_CONTEXT, Store.Value) == 24);

// The sizes that each kind's record declares.
constexpr UINT32 kPageRecordSize = 12;
constexpr UINT32 kStoreRecordSize = 32;
constexpr UINT32 kPasswordRecordSize = 40;
constexpr UINT32 kButtonRecordSize = 12;

struct CONTROL_CLASS_ENTRY {
  UINT64 ControlType;  // SETUP_CONTROL_TYPE; 0 ends the table
  const TUI_OBJECT_METHODS* Methods;
  UINT64 HasCallback;
  TUI_CALLBACK ClassCallback;
  CONTROL_CALLBACK_CONTEXT* CallbackContext;
};

// The classes of the control types, ended by a record of type 0. Writable: hooks patch it.
extern CONTROL_CLASS_ENTRY gControlClassTable[];

// The class callbacks, called as callback(frame, control, record); each does nothing unless the
// record has its kind.
// Opens the destination page and focuses the destination question there.
void TuiOnSubmenuSelected(TuiObject* frame, TuiObject* control, void* record);
// Opens the tab's page and forgets the page history.
void TuiOnMenuBarPageChange(TuiObject* frame, TuiObject* control, void* record);
// Stores a value in the variable cache.
void TuiOnStoreValue(TuiObject* frame, TuiObject* control, void* record);
// Stores an entered password, encoded where the store keeps passwords.
void TuiOnStorePassword(TuiObject* frame, TuiObject* control, void* record);
