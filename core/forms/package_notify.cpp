#include "core/forms/package_notify.h"

#include "core/forms/app_data.h"
#include "core/support/pool.h"

PACKAGE_NOTIFY_QUEUE* gPackageNotifyQueue = nullptr;

// Notifications may come at any time, also while a driver's callback runs: they are only queued
// here, with the package as it is now, and applied when setup is idle.
EFI_STATUS EFIAPI PackageNotifyCallback(UINT8 packageType, const EFI_GUID* packageGuid,
                                        const EFI_HII_PACKAGE_HEADER* package, EFI_HII_HANDLE handle,
                                        EFI_HII_DATABASE_NOTIFY_TYPE notifyType) {
  if (!gPackageNotifyQueue) {
    gPackageNotifyQueue = static_cast<PACKAGE_NOTIFY_QUEUE*>(PoolAllocZeroed(sizeof(PACKAGE_NOTIFY_QUEUE)));
    if (!gPackageNotifyQueue) return EFI_OUT_OF_RESOURCES;
  }
  auto* node = static_cast<PACKAGE_NOTIFY_NODE*>(PoolAllocZeroed(sizeof(PACKAGE_NOTIFY_NODE)));
  if (!node) return EFI_OUT_OF_RESOURCES;
  node->HiiHandle = handle;
  node->NotifyType = notifyType;
  if (notifyType == EFI_HII_DATABASE_NOTIFY_NEW_PACK || notifyType == EFI_HII_DATABASE_NOTIFY_ADD_PACK) {
    node->Package = IfrExportFormPackage(handle, &node->ListSize, &node->PackageLength);
  }
  node->Previous = gPackageNotifyQueue->Tail;
  if (gPackageNotifyQueue->Tail) gPackageNotifyQueue->Tail->Next = node;
  gPackageNotifyQueue->Tail = node;
  if (!gPackageNotifyQueue->Head) gPackageNotifyQueue->Head = node;
  ++gPackageNotifyQueue->Count;
  gPackageNotifyPending = true;
  return EFI_SUCCESS;
}
