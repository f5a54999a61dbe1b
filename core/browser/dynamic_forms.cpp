// Form sets published, replaced or removed while setup runs, applied to the finished tables.
#include <cstring>

#include "core/browser/package_notify.h"
#include "core/forms/app_data.h"
#include "core/forms/app_data_internal.h"
#include "core/forms/app_tables.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"
#include "core/variables/setup_control.h"
#include "core/variables/setup_front_end.h"
#include "runtime/efi_globals.h"

namespace {

// A finished page, for the update to mark: the page list is the build's own pool block.
SETUP_PAGE* FinishedPage(UINTN number) {
  if (!AppPageBlock()) return nullptr;
  return const_cast<SETUP_PAGE*>(SetupPageAt(static_cast<UINT32>(number)));
}

SETUP_CONTROL* FinishedControl(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset = 0;
  if (!PageControlOffset(page, position, &offset) || offset + sizeof(SETUP_CONTROL) > gControlAreaSize) return nullptr;
  return reinterpret_cast<SETUP_CONTROL*>(gControlArea + offset);
}

UINTN FinishedPageCount() { return AppPageBlock() ? OffsetListCount(gPageList) : 0; }

// The entry of a collected form set (the setup data's entry is not one), or null.
FORMSET_ENTRY* CollectedEntry(EFI_HII_HANDLE handle) {
  for (UINTN i = 0; i + 1 < gFormSetCount; ++i) {
    if (gFormSetHandles && gFormSetHandles[i] == handle) return &gFormSetTable[i];
  }
  return nullptr;
}

UINT64 PackageLengthOf(const UINT8* package) {
  EFI_HII_PACKAGE_HEADER header;
  std::memcpy(&header, package, sizeof(header));
  return HiiPackageLength(header);
}

// Gives the entry its new package and reads its class again.
void TakePackage(FORMSET_ENTRY& entry, UINT8* package) {
  FreeEntryPackage(entry);
  SetEntryPackage(entry, package, PackageLengthOf(package));
  IfrReadFormSetClass(&entry);
}

// One more entry before the setup data's, which stays last.
FORMSET_ENTRY* AppendEntry(EFI_HII_HANDLE handle) {
  const UINTN count = gFormSetCount;
  auto* table = static_cast<FORMSET_ENTRY*>(PoolAllocZeroed((count + 1) * sizeof(FORMSET_ENTRY)));
  auto* handles = static_cast<EFI_HII_HANDLE*>(PoolAllocZeroed(count * sizeof(EFI_HII_HANDLE)));
  if (!table || !handles) {
    FreePool(table);
    FreePool(handles);
    return nullptr;
  }
  std::memcpy(table, gFormSetTable, (count - 1) * sizeof(FORMSET_ENTRY));
  table[count] = gFormSetTable[count - 1];
  if (gFormSetHandles) std::memcpy(handles, gFormSetHandles, (count - 1) * sizeof(EFI_HII_HANDLE));
  handles[count - 1] = handle;
  table[count - 1].HiiHandle = handle;
  FreePool(gFormSetTable);
  FreePool(gFormSetHandles);
  gFormSetTable = table;
  gFormSetHandles = handles;
  gFormSetCount = count + 1;
  gFormIdsByEntry.clear();  // indexed by entry: built again on first use
  return &gFormSetTable[count - 1];
}

// The refresh event of a control of a removed page: closed, and forgotten once it is.
void CloseRefreshEventOf(const SETUP_CONTROL& control) {
  if (!(control.Flags & CF_REFRESH_EVENT_GROUP)) return;
  for (UINT32 i = 0; i < gRefreshEventCount; ++i) {
    REFRESH_EVENT_ENTRY& entry = gRefreshEventList[i];
    const auto* copy = static_cast<const SETUP_CONTROL*>(entry.Context);
    if (!entry.Event || !copy || copy->HiiHandle != control.HiiHandle || copy->Opcode != control.Opcode ||
        copy->ConditionStart != control.ConditionStart) {
      continue;
    }
    if (!EFI_ERROR(gBS->CloseEvent(entry.Event))) entry.Event = nullptr;
  }
}

// What the front end shows of a removed page: its tab is hidden, and the page on screen is
// opened again once its form set is back (or its parent is).
void LeavePage(const SETUP_PAGE& page, UINTN number) {
  void* tab = AdvFindTabByPage(number, page.FormId, page.HiiHandle);
  if (tab && gHiddenTabCount < kHiddenTabCapacity) gHiddenTabList[gHiddenTabCount++] = tab;
  if (number == gUiCurrentPage) {
    gReopenPageHandle = reinterpret_cast<EFI_HII_HANDLE>(page.HiiHandle);
    gReopenPageFormId = page.FormId;
    gReopenPagePending = 1;
  }
}

void ForgetControl(SETUP_CONTROL& control) {
  control.HiiHandle = kNoFormSetHandle;
  // Its IFR goes with the removed package.
  control.Opcode = nullptr;
  control.ConditionStart = nullptr;
}

// The queued node's package, exported now when the notification had none.
UINT8* NodePackage(PACKAGE_NOTIFY_NODE* node) {
  UINT8* package = node->Package;
  node->Package = nullptr;
  return package ? package : IfrExportFormPackage(node->HiiHandle, nullptr, nullptr);
}

void ApplyReplacement(PACKAGE_NOTIFY_NODE* node) {
  UINT8* package = NodePackage(node);
  FORMSET_ENTRY* entry = CollectedEntry(node->HiiHandle);
  if (package && !entry) {
    AppDataAddFormSet(node->HiiHandle, package);
  } else if (package) {
    TakePackage(*entry, package);
    const UINT32 variables = OffsetListCount(gVariableList);
    const EFI_STATUS status = AppDataParseFormSet(entry);
    VarCacheExtend(node->HiiHandle, variables);
    if (status == EFI_SUCCESS) ++gDynamicPageCount;
    WriteDynamicPageCount();
  }
  gDynamicUpdatePending = false;
  AppDataFinishUpdate();
}

void ApplyNode(PACKAGE_NOTIFY_NODE* node) {
  switch (node->NotifyType) {
    case EFI_HII_DATABASE_NOTIFY_NEW_PACK:
      if (gDynamicUpdatePending) AppDataFinishUpdate();
      AppDataAddFormSet(node->HiiHandle, NodePackage(node));
      break;
    case EFI_HII_DATABASE_NOTIFY_REMOVE_PACK:
      if (gDynamicUpdatePending) AppDataFinishUpdate();
      AppDataRemoveFormSet(node->HiiHandle);
      gDynamicUpdatePending = true;
      gRemovedFormSetHandle = node->HiiHandle;
      break;
    case EFI_HII_DATABASE_NOTIFY_ADD_PACK: ApplyReplacement(node); break;
    default: break;
  }
}

}  // namespace

void PackageNotifyApply() {
  PackageNotifyProcess();
  while (gPackageNotifyQueue && gPackageNotifyQueue->Head) {
    PACKAGE_NOTIFY_NODE* node = gPackageNotifyQueue->Head;
    ApplyNode(node);
    PackageNotifyUnlink(node);
  }
  gPackageNotifyPending = false;
}

EFI_STATUS AppDataAddFormSet(EFI_HII_HANDLE handle, UINT8* package) {
  if (gFormSetCount == 0) {
    FreePool(package);
    return EFI_SUCCESS;
  }
  if (!package) package = IfrExportFormPackage(handle, nullptr, nullptr);
  if (!package) return EFI_SUCCESS;
  FORMSET_ENTRY* entry = AppendEntry(handle);
  if (!entry) {
    FreePool(package);
    return EFI_OUT_OF_RESOURCES;
  }
  TakePackage(*entry, package);
  const UINT32 variables = OffsetListCount(gVariableList);
  const EFI_STATUS status = AppDataParseFormSet(entry);
  VarCacheExtend(handle, variables);
  if (status == EFI_SUCCESS) ++gDynamicPageCount;
  WriteDynamicPageCount();
  return status;
}

EFI_STATUS AppDataRemoveFormSet(EFI_HII_HANDLE handle) {
  if (gFormSetCount == 0) return EFI_SUCCESS;
  const auto hiiHandle = reinterpret_cast<UINT64>(handle);
  for (UINTN n = 1; n < FinishedPageCount(); ++n) {
    SETUP_PAGE* page = FinishedPage(n);
    if (!page || page->HiiHandle != hiiHandle) continue;
    for (UINTN k = 0; k < page->ControlCount; ++k) {
      SETUP_CONTROL* control = FinishedControl(page, k);
      if (!control) continue;
      CloseRefreshEventOf(*control);
      ForgetControl(*control);
    }
    LeavePage(*page, n);
    page->HiiHandle = kRemovedPageHandle;
  }
  if (gDynamicPageCount) {
    --gDynamicPageCount;
    WriteDynamicPageCount();
  }
  if (FORMSET_ENTRY* entry = CollectedEntry(handle)) {
    entry->Class = 0;
    entry->PackageListSize = 0;
    entry->Parsed = 0;
    entry->SubClass = 0;
    FreeEntryPackage(*entry);
  }
  return EFI_SUCCESS;
}

// The parse appends to the tables reopened from the finished blocks; the blocks it replaces are
// freed once the new ones stand.
EFI_STATUS AppDataParseFormSet(FORMSET_ENTRY* entry) {
  UINT8* keys = AppKeyBlock();
  UINT8* pages = AppPageBlock();
  UINT8* variables = AppVariableBlock();
  EFI_STATUS status = AppDataReopen();
  if (EFI_ERROR(status)) return status;
  status = IfrParseFormSet(entry);
  FormSetKeyListFinish();
  VariableListFinish();
  PageListFinish();
  if (AppKeyBlock() != keys) FreePool(keys);
  if (AppPageBlock() != pages) FreePool(pages);
  if (AppVariableBlock() != variables) FreePool(variables);
  UiRebindDynamicPages();
  return status;
}

EFI_STATUS AppDataFinishUpdate() {
  if (gDynamicUpdatePending && gRemovedFormSetHandle) {
    VarCacheExtend(gRemovedFormSetHandle, OffsetListCount(gVariableList));
    gDynamicUpdatePending = false;
    gRemovedFormSetHandle = nullptr;
  }
  if (!gPageDataBase || gFormSetCount == 0) return EFI_UNSUPPORTED;
  for (UINTN n = 1; n < FinishedPageCount(); ++n) {
    SETUP_PAGE* page = FinishedPage(n);
    if (page && page->HiiHandle == kRemovedPageHandle) page->HiiHandle = kNoFormSetHandle;
  }
  return EFI_SUCCESS;
}
