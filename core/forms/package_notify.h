// Form sets that drivers publish, replace or remove while setup runs: the HII database's package
// notifications are queued as they arrive and applied between inputs.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/protocol/hii_database.h"

// One queued notification.
struct PACKAGE_NOTIFY_NODE {
  EFI_HII_HANDLE HiiHandle;
  UINT64 NotifyType;  // EFI_HII_DATABASE_NOTIFY_NEW_PACK, _REMOVE_PACK or _ADD_PACK
  UINT8* Package;     // a copy of the list's forms package (new and added lists), null when none
  UINT64 ListSize;
  PACKAGE_NOTIFY_NODE* Previous;
  PACKAGE_NOTIFY_NODE* Next;
  UINT64 PackageLength;
};

struct PACKAGE_NOTIFY_QUEUE {
  UINT64 Count;
  PACKAGE_NOTIFY_NODE* Head;  // oldest
  PACKAGE_NOTIFY_NODE* Tail;  // newest
};
extern PACKAGE_NOTIFY_QUEUE* gPackageNotifyQueue;

// A removal was applied and not yet finished: new pages and controls may take over the slots
// of the removed form set.
extern bool gDynamicUpdatePending;
extern EFI_HII_HANDLE gRemovedFormSetHandle;
// A notification is queued.
extern bool gPackageNotifyPending;

// The HII database's notification of forms packages: queues it with a copy of the package.
EFI_STATUS EFIAPI PackageNotifyCallback(UINT8 packageType, const EFI_GUID* packageGuid,
                                        const EFI_HII_PACKAGE_HEADER* package, EFI_HII_HANDLE handle,
                                        EFI_HII_DATABASE_NOTIFY_TYPE notifyType);

// Offers a new page of a replacement form set a removed page's slot. EFI_SUCCESS when the page
// was placed; EFI_UNSUPPORTED when it must be appended.
EFI_STATUS PageSlotReuse(const SETUP_PAGE* page, UINTN size);
