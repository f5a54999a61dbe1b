// The driver as the platform's forms browser: its Form Browser 2 instance, installed in place of
// one that another driver installed earlier.
#pragma once

#include "uefi/protocol/form_browser2.h"

extern EFI_FORM_BROWSER2_PROTOCOL gFormBrowser2;

// The form sets of the running SendForm, which the application data build reads while they are
// set: the caller's handles that have forms, in its order (null outside SendForm), and its
// FormSetGuid (null when it gave none).
extern EFI_HII_HANDLE* gSendFormHandles;
extern UINTN gSendFormHandleCount;
extern const EFI_GUID* gSendFormGuid;

// Uninstalls the Form Browser 2 instance that another driver installed, and remembers it so that
// a failed entry can put it back. TRUE when one was removed.
bool FormBrowser2RemoveExisting();
// Reinstalls the instance that FormBrowser2RemoveExisting removed, on its own handle.
void FormBrowser2RestoreExisting();
