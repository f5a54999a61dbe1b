// Small services over the system table: configuration tables, status codes, the capsule
// HOBs, controller names, protocol-notify announcements and writes into the form browser's
// copy of a varstore.
#pragma once

#include "uefi/base.h"
#include "uefi/pi/hob.h"
#include "uefi/pi/status_code.h"

// 0 when the first length bytes are equal, else the difference of the first differing bytes
// (a - b) taken as a signed 8-bit value. Callers test it for 0.
INTN ByteCompare(const void* a, const void* b, UINTN length);

// The vendor table of the system configuration table with that GUID, or null.
void* ConfigTableFind(const EFI_GUID* guid);

// Reports a status code (instance 0, no caller id or data) through the Status Code Runtime
// protocol; the status of locating it when there is none.
EFI_STATUS StatusCodeReport(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value);

// Steps from *hob to the next UEFI capsule HOB and stores it in *hob. EFI_NOT_FOUND at the end
// of the list (or at a malformed HOB, which ends the walk); EFI_INVALID_PARAMETER for null.
EFI_STATUS HobNextUefiCapsule(const EFI_HOB_GENERIC_HEADER** hob);

// The name of controller (or of its child) from the drivers that manage it: each agent that
// opened a protocol of the controller (other than Disk I/O) by driver, or for the child as
// its parent, is asked through Component Name 2 ("en-US", then "en") and then Component Name
// ("eng"). The name belongs to that driver. childMatched (optional) tells whether the name
// came from an opening for the child.
bool GetControllerName(EFI_HANDLE controller, EFI_HANDLE child, CHAR16** name, bool* childMatched);

// Installs a null interface under guid on a new handle and uninstalls it at once, so that
// every listener registered for it with RegisterProtocolNotify runs. Always EFI_SUCCESS.
EFI_STATUS SignalProtocolGuid(const EFI_GUID* guid);

// Writes size bytes of data into the form browser's copy of the buffer varstore (guid, name),
// for a driver whose Config Access callback is running. Sizes of configuration strings
// passed to the browser are in bytes, terminator included.
EFI_STATUS BrowserDataWrite(UINTN size, const void* data, const EFI_GUID* guid, const CHAR16* name);
