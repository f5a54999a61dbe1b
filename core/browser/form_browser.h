// The driver as the platform's forms browser: its Form Browser 2 instance, installed in place of
// one that another driver installed earlier.
#pragma once

#include "core/forms/records.h"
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

// BrowserCallback's two directions over the browser's copy of a buffer store.
// The store's configuration as HII Config Routing writes it for the whole record, after the
// ConfigHdr and its "&" (it begins "OFFSET="); EFI_BUFFER_TOO_SMALL with the size needed when
// *resultsSize is short, EFI_UNSUPPORTED for a name/value store.
EFI_STATUS BrowserBlockToConfig(const SETUP_VARIABLE& record, const CHAR16* header, const UINT8* copy, UINTN copySize,
                                UINTN* resultsSize, CHAR16* results);
// Applies every OFFSET=&WIDTH=&VALUE= block of a driver's configuration to the copy, each at its
// own offset and width: a shorter VALUE is zero-padded, a longer one cut to WIDTH. A block
// without WIDTH or VALUE ends the text. A block past the copy refuses the whole text with
// EFI_INVALID_PARAMETER and leaves the copy as it was.
EFI_STATUS BrowserParseConfigResults(const CHAR16* text, UINT8* copy, UINTN copySize);
