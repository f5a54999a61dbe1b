// Config Access callbacks of the form sets' drivers, from the browser's side: a question with
// the CALLBACK flag is reported to its driver when it changes, when forms open or close, when
// values are retrieved and when defaults are loaded; the driver may change the value and ask for
// an action.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/protocol/hii_config_access.h"

// Action arguments of QuestionInvokeCallback.
enum QUESTION_CALLBACK_ACTION : UINTN {
  QUESTION_CALLBACK_CHANGED = 1,  // CHANGING, then CHANGED
  QUESTION_CALLBACK_RETRIEVE = 2,
  QUESTION_CALLBACK_FORM_OPEN = 3,
  QUESTION_CALLBACK_FORM_CLOSE = 4,
  QUESTION_CALLBACK_DEFAULT_STANDARD = 0x1000,
  QUESTION_CALLBACK_DEFAULT_MANUFACTURING = 0x1001,
};

// One call of the Callback member of the driver that owns the form set. value points to at
// least 22 bytes. The driver's action request is carried out.
// The Config Access protocol of the driver that published a form set's package list.
EFI_STATUS ConfigAccessOf(EFI_HII_HANDLE handle, EFI_HII_CONFIG_ACCESS_PROTOCOL** access);

EFI_STATUS ConfigAccessCallback(EFI_HII_HANDLE handle, UINT16 questionId, UINT8 type, EFI_IFR_TYPE_VALUE* value,
                                EFI_BROWSER_ACTION action);

// Calls the question's driver with its value for the action argument and stores the value the
// driver leaves. A CHANGING the driver accepts is followed by a CHANGED. EFI_UNSUPPORTED for an
// unknown argument.
EFI_STATUS QuestionInvokeCallback(const SETUP_CONTROL* control, UINT16 questionId, UINTN action);
// One CHANGING call of type OTHER carrying the question's prompt id; nothing is stored.
EFI_STATUS QuestionInvokeCallbackOther(const SETUP_CONTROL* control, UINT16 questionId);

// Keeps the question's current value: the driver sees it in the cache while it decides on a
// change. Null (or a question without the callback flag) forgets it.
void QuestionSaveOldValue(const SETUP_CONTROL* control);
// Keeps the text typed for a PASSWORD question, up to its terminator and the storage width; it
// is the value handed to the driver and is wiped after the next callback.
void QuestionSaveOldString(const SETUP_CONTROL* control, const CHAR16* text);
