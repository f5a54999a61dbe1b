// The text-mode classes of the setup questions, one per control type of gControlClassTable.
#pragma once

#include "textui/object.h"
#include "textui/popup_edit.h"
#include "textui/popup_list.h"

// TuiLabel, TuiResetButton and TuiActionButton: one line of prompt that reacts to a select.
struct TuiLabel : TuiControl {
  UINT8 FocusForeground;   // colour item 6
  UINT8 FocusBackground;   // colour item 5
  UINT8 RefreshCountdown;  // the action button only
};

// TuiText: an IFR TEXT statement, its prompt and its second text, in dark grey.
struct TuiText : TuiControl {
  CHAR16* Prompt;  // owned
  UINT16 LabelWidth;
  CHAR16* Value;  // owned
  UINT8 RefreshCountdown;
};

struct TUI_TEXT_METHODS : TUI_CONTROL_METHODS {
  // Replaces either text by a copy; null leaves it.
  EFI_STATUS (*SetTexts)(TuiText* text, const CHAR16* prompt, const CHAR16* value);
};

// TuiSubmenu: a link to another page, drawn with an arrow in the indent.
struct TuiSubmenu : TuiControl {
  UINT8 FocusPromptForeground;  // item 10
  UINT8 PromptForeground;       // item 11
  UINT8 LabelWidth;
  UINT8 FocusForeground;   // item 6
  UINT8 FocusBackground;   // item 5
  UINT8 NormalForeground;  // item 8
  UINT8 NormalBackground;  // item 7
  UINT8 RefreshCountdown;
};

struct TUI_OPTION {
  UINT16 StringId;
  UINT64 Value;
};

// TuiOneOf: a ONE_OF or CHECKBOX question, its option chosen from a popup list or with + and -.
// TuiOrderedList shares the record: its options are the list's elements in their current order.
struct TuiOneOf : TuiControl {
  UINT16 PromptId;
  UINT8 FocusPromptForeground;  // item 10
  UINT8 PromptForeground;       // item 11
  UINT16 LabelWidth;
  UINT8 FocusValueForeground;  // item 6
  UINT8 FocusValueBackground;  // item 5
  UINT8 ValueForeground;       // item 8
  TuiPopupList* Popup;         // while the option list is open
  UINT8 PopupClosed;
  EFI_HII_HANDLE OptionHandle;
  UINT16 Selected;
  UINT16 OptionCount;
  UINT16 HasCallback;
  UINT16 CallbackQuestionId;
  UINT16* OptionIds;  // owned
  UINT64* OptionValues;
  UINT8 RefreshCountdown;
};

// TuiEditBox: a one-line text field with a backup for cancelling; TuiNumeric edits numbers in it.
struct TuiEditBox : TuiControl {
  CHAR16* Text;    // owned, MaxLength + 1 characters
  CHAR16* Backup;  // owned, the text as the edit found it
  UINT16 LabelWidth;
  UINT16 MaxLength;
  UINT16 FieldWidth;
  UINT8 FocusPromptForeground;  // item 10
  UINT8 PromptForeground;       // item 11
  UINT8 FocusFieldForeground;   // item 6
  UINT8 FocusFieldBackground;   // item 12
  UINT8 EditingForeground;      // item 13
  CHAR16 Mask;                  // 0: shown as typed
};

enum TUI_NUMERIC_BASE : UINT8 {
  TUI_BASE_HEX = 16,
  TUI_BASE_UNSIGNED = 10,
  TUI_BASE_SIGNED = 32,
};

struct TuiNumeric : TuiEditBox {
  UINT8 Base;  // TUI_NUMERIC_BASE
  UINT64 Minimum;
  UINT64 Maximum;
  UINT64 Value;
  UINT64 Step;
  UINT8 RefreshCountdown;
};

// TuiDate and TuiTime: a bracketed group of fields, chosen with Tab and stepped with + and -.
struct TuiDateTime : TuiControl {
  UINT8 FocusPromptForeground;  // item 10
  UINT8 PromptForeground;       // item 11
  UINT8 LabelWidth;
  UINT8 Field;                // time: 0 hours, 1 minutes, 2 seconds; date: 0 month, 1 day, 2 year
  UINT8 HighlightForeground;  // item 6
  UINT8 HighlightBackground;  // item 5
  UINT8 ValueForeground;      // item 8
  UINT8 RefreshCountdown;
  EFI_TIME* Time;  // the time only: owned
};

// TuiMenuBar: the tab strip of the top-level pages.
struct TUI_MENU_TAB {
  EFI_HII_HANDLE Handle;
  UINT16 PageNumber;
  EFI_STRING_ID TitleId;
};

struct TuiMenuBar : TuiControl {
  UINT8 CurrentBackground;  // item 3
  UINT8 CurrentForeground;  // item 4
  UINT16 TabCount;
  UINT16 CurrentTab;
  UINT8 InSubPage;
  UINT8 BarWidth;
  UINT16 FirstShown;
  UINT16 ShownGroup;
  UINT16 GroupCount;
  UINT16 TabsShown;
  TUI_MENU_TAB* Tabs;  // owned
};

struct TUI_MENU_BAR_METHODS : TUI_CONTROL_METHODS {
  EFI_STATUS (*SetBarWidth)(TuiMenuBar* bar, UINT16 width);
};

// TuiPassword: a PASSWORD question; Enter runs the entry of the current, new and confirmed text.
struct TuiPassword : TuiControl {
  UINT8 FocusForeground;
  UINT8 FocusBackground;
  CHAR16* Accepted;  // owned, wiped: the last accepted text
};

// TuiString: a STRING question, its value beside the prompt and an edit box to change it.
struct TuiString : TuiControl {
  UINT8 FocusForeground;
  UINT8 FocusBackground;
  CHAR16* Value;    // owned: the cached value, read before each Draw
  CHAR16* Display;  // owned
  UINT16 LabelWidth;
  UINT16 MaxLength;
  UINT16 ValueWidth;
  UINT8 ValueForeground;  // item 10
  UINT8 ValueBackground;  // item 11
  UINT8 RefreshCountdown;
};

extern TUI_CONTROL_METHODS gTuiLabelMethods;
extern TUI_CONTROL_METHODS gTuiResetButtonMethods;
extern TUI_CONTROL_METHODS gTuiActionButtonMethods;
extern TUI_TEXT_METHODS gTuiTextMethods;
extern TUI_CONTROL_METHODS gTuiSubmenuMethods;
extern TUI_CONTROL_METHODS gTuiOneOfMethods;
extern TUI_CONTROL_METHODS gTuiOrderedListMethods;
extern TUI_CONTROL_METHODS gTuiEditBoxMethods;
extern TUI_CONTROL_METHODS gTuiNumericMethods;
extern TUI_CONTROL_METHODS gTuiDateMethods;
extern TUI_CONTROL_METHODS gTuiTimeMethods;
extern TUI_MENU_BAR_METHODS gTuiMenuBarMethods;
extern TUI_CONTROL_METHODS gTuiPasswordMethods;
extern TUI_CONTROL_METHODS gTuiStringMethods;

// Slot 10 of the label-like classes: the prompt's lines wrapped to the frame less 2.
EFI_STATUS TuiPromptGetControlHeight(TuiControl* control, TuiObject* frame, UINT16* lines);

// 0 Sunday to 6 Saturday.
UINT8 ComputeDayOfWeek(UINT16 year, UINT8 month, UINT8 day);
extern const EFI_STRING_ID gWeekdayStringIds[8];

// The texts typed into the field of the date or time being edited.
extern CHAR16 gTuiTimeTyped[3];
extern CHAR16 gTuiDateTyped[5];

// The edit of the numeric: range checks, formatting and stepping at the question's width.
BOOLEAN TuiNumericIsInRange(const TuiNumeric* numeric, UINT64 value);
void TuiNumericFormat(TuiNumeric* numeric, UINT64 value);
UINT64 TuiNumericStep(UINT64 value, const TuiNumeric* numeric, BOOLEAN plus, BOOLEAN* changed);

// The pop-up edits of the password and string questions: the prompt id replaces the question's
// in the box's title; the text is replaced by a copy of what was accepted. EFI_UNSUPPORTED when
// cancelled.
EFI_STATUS TuiPasswordEditPopup(TuiControl* control, EFI_STRING_ID prompt, CHAR16** text);
EFI_STATUS TuiStringEditPopup(TuiControl* control, EFI_STRING_ID prompt, CHAR16** text);
// The modal loops of those edits: 1 cancelled, 0 accepted.
UINT8 TuiPasswordEditLoop(TuiPopupEdit* edit);
UINT8 TuiStringEditLoop(TuiPopupEdit* edit);

// Installs the replacement date, time and numeric slots (hook 0x22): from then on date and
// numeric controls are not drawn, numeric controls take no keys, and all three reload their
// value on their refresh interval.
UINTN TuiInstallAltControlMethods();
// The numeric's replacement HandleAction: it only reloads the value on its refresh interval.
EFI_STATUS TuiNumericHandleActionAlt(TuiObject* object, TuiActionInput* input);
