// The callback of every widget built from a page node: it stores the values the user chose,
// calls the question's driver back, opens pages, runs an item's own callbacks and passes keys
// on to the global hot keys. It also holds the page switches and the top-bar handlers.
#pragma once

#include "core/forms/records.h"
#include "gui/toolkit/control.h"
#include "gui/toolkit/page_node.h"

// WIDGET_EVENT codes the handler acts on; any other code is a key action a widget passed on.
enum PAGE_EVENT_CODE : UINT32 {
  PAGE_EVENT_FOCUS_GAINED = 3,
  PAGE_EVENT_SELECT = 9,
  PAGE_EVENT_BACKSPACE = 12,
  PAGE_EVENT_ESCAPE = 13,
  PAGE_EVENT_TIMER = 23,
  PAGE_EVENT_BUTTON_FOCUS = 26,
  PAGE_EVENT_BUTTON_BLUR = 27,
  PAGE_EVENT_POINTER_ENTER = 28,
  PAGE_EVENT_POINTER_LEAVE = 29,
  PAGE_EVENT_CURRENT_ITEM = 30,
  PAGE_EVENT_EDIT_CHANGING = 31,
  PAGE_EVENT_REVEAL = 32,
};
// Parameters of the page timer event that pause and resume the ticks while a picker is open.
constexpr UINT32 kPickerOpened = 3001;
constexpr UINT32 kPickerClosed = 3002;

// The page timer's ticks reach the current page while this is 1.
extern UINT8 gUiTimerTicksEnabled;
// The date and time that the date and time page edits.
extern EFI_TIME gUiEditedTime;

void UiOnPageEvent(void* bindingData, WIDGET_EVENT* event, void* parameter);
// Activation of a special submenu; TRUE when it was handled here.
BOOLEAN UiActivateSpecialControl(const SETUP_CONTROL* control, UI_CONTROL_DESC* descriptor);
// Makes a setup page the current one and shows it.
void UiSwitchPage(PAGE_NODE* tree, const SETUP_PAGE* page);
// Switches to the first tab of the tab list whose page has that number.
void UiSwitchPageByKey(UINT32 pageNumber);
// The top-bar buttons; each answers EFI_SUCCESS.
EFI_STATUS UiAskLoadPreviousValues();
EFI_STATUS UiAskLoadDefaults();
EFI_STATUS UiAskSaveAndExit();

// A date field set by the user, clamped: year 1998-2097, month 1-12 (the day then lowered to the
// month's length), day 1 to the month's length, hour, minute and second past their range to 0.
enum DATE_TIME_FIELD : UINT8 { FIELD_YEAR, FIELD_MONTH, FIELD_DAY, FIELD_HOUR, FIELD_MINUTE, FIELD_SECOND };
void UiSetDateTimeField(EFI_TIME* time, DATE_TIME_FIELD field, UINT16 value);
UINT8 UiDaysInMonth(UINT16 year, UINT8 month);
