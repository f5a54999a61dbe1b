// Where a link control leads: REF opcodes name a form by form set and FormId, by a device path
// or by a question's value; once the page tables are final those become page numbers.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/device_path.h"

// Sets the destination page and QuestionId of a REF control of the page.
EFI_STATUS ControlResolveRefTarget(const SETUP_PAGE* page, SETUP_CONTROL* control);
// ControlResolveRefTarget for every control of every page that has controls.
EFI_STATUS ControlResolveAllRefTargets();

// The first page whose form-set key GUID and FormId are these; EFI_INVALID_PARAMETER when none.
EFI_STATUS PageFindByFormSet(const EFI_GUID& formSetGuid, UINT16 formId, UINT16* pageNumber);

// The device path of the driver that published a form set.
EFI_STATUS HiiHandleGetDevicePath(EFI_HII_HANDLE handle, EFI_DEVICE_PATH_PROTOCOL** devicePath);
// The text of a device path, kept for the device path's life (the caller does not free it).
EFI_STATUS DevicePathToTextCached(const EFI_DEVICE_PATH_PROTOCOL* devicePath, const CHAR16** text);
