// The form sets of a running SendForm, which the application data build reads while they are set.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

// The caller's HII handles that have forms, in its order; null outside SendForm.
extern EFI_HII_HANDLE* gSendFormHandles;
extern UINTN gSendFormHandleCount;
// The caller's FormSetGuid; null when it gave none.
extern const EFI_GUID* gSendFormGuid;
