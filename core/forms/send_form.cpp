#include "core/forms/send_form.h"

EFI_HII_HANDLE* gSendFormHandles = nullptr;
UINTN gSendFormHandleCount = 0;
const EFI_GUID* gSendFormGuid = nullptr;
