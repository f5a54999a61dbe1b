#include "core/browser/package_notify.h"

#include "core/forms/app_data.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"

PACKAGE_NOTIFY_QUEUE* gPackageNotifyQueue = nullptr;
bool gPackageNotifyPending = false;
bool gPackageNotifyBusy = false;
bool gDynamicUpdatePending = false;
EFI_HII_HANDLE gRemovedFormSetHandle = nullptr;

namespace {

bool CarriesPackage(UINT64 type) {
  return type == EFI_HII_DATABASE_NOTIFY_NEW_PACK || type == EFI_HII_DATABASE_NOTIFY_ADD_PACK;
}

bool IsCollected(EFI_HII_HANDLE handle) {
  for (UINTN i = 0; gFormSetTable && i < gFormSetCount; ++i) {
    if (handle && gFormSetTable[i].HiiHandle == handle) return true;
  }
  return false;
}

// The first node after `from` with the handle and type, or null.
PACKAGE_NOTIFY_NODE* LaterNode(const PACKAGE_NOTIFY_NODE* from, UINT64 type) {
  for (PACKAGE_NOTIFY_NODE* node = from->Next; node; node = node->Next) {
    if (node->HiiHandle == from->HiiHandle && node->NotifyType == type) return node;
  }
  return nullptr;
}

// Every other node of the handle is dropped, except an ADD that follows `keep`: a removal
// followed by an addition is how a driver replaces its forms, and the replacement must survive.
void DropOthersOfRemovedHandle(PACKAGE_NOTIFY_NODE* keep) {
  const PACKAGE_NOTIFY_NODE* replacement = LaterNode(keep, EFI_HII_DATABASE_NOTIFY_ADD_PACK);
  for (PACKAGE_NOTIFY_NODE* node = gPackageNotifyQueue->Head; node;) {
    PACKAGE_NOTIFY_NODE* next = node->Next;
    if (node != keep && node != replacement && node->HiiHandle == keep->HiiHandle) PackageNotifyUnlink(node);
    node = next;
  }
}

// The first pass: of each kind of REMOVE and ADD per handle the oldest survives.
void DropRepeatedNodes() {
  for (PACKAGE_NOTIFY_NODE* node = gPackageNotifyQueue->Head; node; node = node->Next) {
    if (node->NotifyType == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK ||
        node->NotifyType == EFI_HII_DATABASE_NOTIFY_ADD_PACK) {
      // Only later nodes can go, so this node and its next stay valid.
      PackageNotifyFind(FIND_OTHERS_OF_KIND, node->HiiHandle, node);
    }
  }
}

// One step of the second pass; answers the node to look at next. Removals may free any node but
// the one looked at, so the next node is read after them.
PACKAGE_NOTIFY_NODE* ProcessNode(PACKAGE_NOTIFY_NODE* node, bool collected) {
  const UINT64 type = node->NotifyType;
  if (type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK && collected) {
    if (LaterNode(node, EFI_HII_DATABASE_NOTIFY_NEW_PACK)) {
      // Removed and published again before anything was applied: nothing changed.
      PackageNotifyFind(FIND_OTHERS_OF_HANDLE, node->HiiHandle, node);
      PackageNotifyUnlink(node);
      return gPackageNotifyQueue->Head;
    }
    DropOthersOfRemovedHandle(node);
    return node->Next;
  }
  if ((type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK || type == EFI_HII_DATABASE_NOTIFY_ADD_PACK) && !collected) {
    PACKAGE_NOTIFY_NODE* next = node->Next;
    PackageNotifyUnlink(node);
    return next;
  }
  if (type == EFI_HII_DATABASE_NOTIFY_ADD_PACK) {
    if (gDynamicUpdatePending && gRemovedFormSetHandle) {
      PackageNotifyFind(FIND_OTHERS_OF_HANDLE, gRemovedFormSetHandle, node);
      return node->Next;
    }
    const PACKAGE_NOTIFY_NODE* removal = LaterNode(node, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
    return removal ? removal->Next : node->Next;
  }
  return node->Next;
}

}  // namespace

EFI_STATUS EFIAPI PackageNotifyCallback(UINT8, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*, EFI_HII_HANDLE handle,
                                        EFI_HII_DATABASE_NOTIFY_TYPE notifyType) {
  if (!gPackageNotifyQueue) {
    gPackageNotifyQueue = static_cast<PACKAGE_NOTIFY_QUEUE*>(PoolAllocZeroed(sizeof(PACKAGE_NOTIFY_QUEUE)));
    if (!gPackageNotifyQueue) return EFI_OUT_OF_RESOURCES;
  }
  auto* node = static_cast<PACKAGE_NOTIFY_NODE*>(PoolAllocZeroed(sizeof(PACKAGE_NOTIFY_NODE)));
  if (!node) return EFI_OUT_OF_RESOURCES;
  node->HiiHandle = handle;
  node->NotifyType = notifyType;
  // A list without forms is queued all the same; applying it looks again.
  if (CarriesPackage(notifyType)) node->Package = IfrExportFormPackage(handle, &node->ListSize, nullptr);
  node->Previous = gPackageNotifyQueue->Tail;
  if (gPackageNotifyQueue->Tail) gPackageNotifyQueue->Tail->Next = node;
  gPackageNotifyQueue->Tail = node;
  if (!gPackageNotifyQueue->Head) gPackageNotifyQueue->Head = node;
  ++gPackageNotifyQueue->Count;
  gPackageNotifyPending = true;
  return EFI_SUCCESS;
}

void PackageNotifyUnlink(PACKAGE_NOTIFY_NODE* node) {
  if (!gPackageNotifyQueue || !gPackageNotifyQueue->Count || !node) return;
  if (gPackageNotifyQueue->Head == node) gPackageNotifyQueue->Head = node->Next;
  if (gPackageNotifyQueue->Tail == node) gPackageNotifyQueue->Tail = node->Previous;
  if (node->Previous) node->Previous->Next = node->Next;
  if (node->Next) node->Next->Previous = node->Previous;
  --gPackageNotifyQueue->Count;
  FreePool(node->Package);
  FreePool(node);
}

EFI_STATUS PackageNotifyFind(PACKAGE_NOTIFY_FIND_MODE mode, EFI_HII_HANDLE handle, PACKAGE_NOTIFY_NODE* given) {
  if (!gPackageNotifyQueue) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = EFI_NOT_FOUND;
  for (PACKAGE_NOTIFY_NODE* node = gPackageNotifyQueue->Head; node;) {
    PACKAGE_NOTIFY_NODE* next = node->Next;
    bool drop = false;
    switch (mode) {
      case FIND_THIS_NODE: drop = node == given; break;
      case FIND_OTHERS_OF_HANDLE: drop = node != given && node->HiiHandle == handle; break;
      case FIND_OTHERS_OF_KIND:
        drop = node != given && node->HiiHandle == given->HiiHandle && node->NotifyType == given->NotifyType;
        break;
    }
    if (drop) {
      PackageNotifyUnlink(node);
      status = EFI_SUCCESS;
    }
    node = next;
  }
  return status;
}

EFI_STATUS PackageNotifyProcess() {
  if (!gPackageNotifyQueue || !gPackageNotifyQueue->Head) return EFI_SUCCESS;
  DropRepeatedNodes();
  EFI_STATUS result = EFI_ABORTED;
  for (PACKAGE_NOTIFY_NODE* node = gPackageNotifyQueue->Head; node;) {
    const bool collected = IsCollected(node->HiiHandle);
    result = collected ? EFI_SUCCESS : EFI_NOT_FOUND;
    node = ProcessNode(node, collected);
  }
  return result;
}

void PackageNotifyDropAll() {
  while (gPackageNotifyQueue && gPackageNotifyQueue->Head) PackageNotifyUnlink(gPackageNotifyQueue->Head);
}
