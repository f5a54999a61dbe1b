// TuiMessageBox: a pop-up box with a word-wrapped message, a separator and a row of buttons or a
// progress bar. TuiShowMessageBox runs one modally and returns the button chosen: the
// confirmation and error box of the setup core, the boot flow and the password flows.
#pragma once

#include "textui/control_classes.h"
#include "textui/memo.h"
#include "textui/popup.h"
#include "textui/screen.h"
#include "uefi/hii/package.h"

// Low nibble: the buttons. High nibble: the TUI_JUSTIFY of the message.
enum TUI_MESSAGE_BOX_TYPE : UINT8 {
  TUI_BOX_NO_BUTTONS = 0,
  TUI_BOX_OK = 1,  // and every value without a meaning of its own
  TUI_BOX_OK_CANCEL = 2,
  TUI_BOX_YES_NO = 3,
  TUI_BOX_CALLER_BUTTONS = 4,
  TUI_BOX_PROGRESS = 5,
};
constexpr UINT8 kTuiBoxButtonsMask = 0x0F;
constexpr UINT8 kTuiBoxJustifyShift = 4;

// The texts a message box shows: HII strings of a package list.
struct MESSAGE_BOX_TEXT {
  UINT16 Reserved0;
  EFI_STRING_ID TitleId;  // 0: no title
  UINT32 Reserved1;
  EFI_HII_HANDLE HiiHandle;  // all ones: the driver's own strings
  EFI_STRING_ID MessageId;
  UINT8 Reserved2[6];
};
static_assert(sizeof(MESSAGE_BOX_TEXT) == 24);
static_assert(offsetof(MESSAGE_BOX_TEXT, TitleId) == 2);
static_assert(offsetof(MESSAGE_BOX_TEXT, HiiHandle) == 8);
static_assert(offsetof(MESSAGE_BOX_TEXT, MessageId) == 16);

// What TuiShowMessageBox answers when the box could not be shown, and what a modal loop's choice
// holds while the box is open.
constexpr UINT8 kTuiNoChoice = 0xFF;

struct TuiMessageBox : TuiPopup {
  TUI_SCREEN_BUFFER* SavedScreen;  // taken while the graphical front end owns the screen
  TuiMemo* Memo;                   // shows the message
  TUI_SUBTITLE_OPCODE MemoOpcode;
  UINT8 BoxType;  // TUI_MESSAGE_BOX_TYPE
  UINT8 Choice;   // the selected button, 0 first
  UINT8 ButtonWidths[2];
  CHAR16* Footer;     // owned; drawn on the bottom border
  UINT8 ColorScheme;  // set before Initialize; 0 the default
  UINT16* ButtonIds;  // owned; string ids of the caller's buttons (TUI_BOX_CALLER_BUTTONS)
  UINT16 ButtonCount;
  UINT64 Percent;  // TUI_BOX_PROGRESS, 0 to 100
};

struct TUI_MESSAGE_BOX_METHODS : TUI_CONTROL_METHODS {
  // A type with buttons or a bar adds the separator and button rows to the height.
  EFI_STATUS (*SetBoxType)(TuiMessageBox* box, UINT8 type);
};

extern TUI_MESSAGE_BOX_METHODS gTuiMessageBoxMethods;

inline EFI_STATUS TuiMessageBoxSetType(TuiMessageBox* box, UINT8 type) {
  return static_cast<const TUI_MESSAGE_BOX_METHODS*>(box->Methods)->SetBoxType(box, type);
}

// The control record that a message box is initialised with: the driver's own strings, shown,
// its "opcode" the texts.
SETUP_CONTROL TuiMessageBoxRecord(const MESSAGE_BOX_TEXT* text);

// Shows a box modally; the button chosen (0 first; Escape gives 1), or kTuiNoChoice when the box
// could not be created or initialised.
UINT8 TuiShowMessageBox(const MESSAGE_BOX_TEXT* text, UINT8 boxType);
// Runs a box until a button is chosen; the choice.
UINT8 TuiMessageBoxRunModal(TuiMessageBox* box);
// The callback of the modal loop: keeps the button that the result record reports.
void TuiMessageBoxDone(TuiObject* context, TuiObject* box, void* record);
// Cuts a button text wider than 10 cells to what fits in 10; its width.
UINTN TuiMessageBoxFitButton(CHAR16* text);
void TuiMessageBoxDrawButtons(TuiMessageBox* box);
