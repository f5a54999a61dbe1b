// The application data's state, and its teardown back to the compiled setup data's own tables.
#include "core/browser/special_controls.h"
#include "core/forms/app_data.h"
#include "core/forms/app_data_internal.h"
#include "core/forms/app_tables.h"
#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"

FORMSET_ENTRY* gFormSetTable = nullptr;
UINTN gFormSetCount = 0;
EFI_HII_HANDLE* gFormSetHandles = nullptr;
EFI_GUID* gStaticFormSetGuids = nullptr;
UINTN gStaticFormSetGuidCount = 0;
UINTN gRootEntryCount = 0;
UINT64 gDynamicPageCount = 0;
UINT16 gDynamicParentPage = 0;

EFI_HANDLE gFormsNotifyHandles[kFormsNotifyCount] = {};
UINT8* gFakeRefs = nullptr;
UINTN gFakeRefsUsed = 0;
UINT8* gStaticPackage = nullptr;
UINTN gStaticPackageSize = 0;
UINTN gStaticPackageUsed = 0;
std::vector<std::unordered_set<UINT16>> gFormIdsByEntry;

void SetEntryPackage(FORMSET_ENTRY& entry, UINT8* package, UINT64 length) {
  entry.Package = package;
  entry.PackageLength = package ? length : 0;
  if (package) IfrBlockAdd(package, length);
}

void FreeEntryPackage(FORMSET_ENTRY& entry) {
  if (!entry.Package) return;
  IfrBlockRemove(entry.Package);
  FreePool(const_cast<UINT8*>(entry.Package));
  entry.Package = nullptr;
  entry.PackageLength = 0;
}

EFI_STATUS AppDataFree() {
  ControlClonesFree();
  FreePoolAndClear(&gFormSetHandles);
  for (UINTN i = 0; i + 1 < gFormSetCount; ++i) FreeEntryPackage(gFormSetTable[i]);
  FreePoolAndClear(&gFormSetTable);
  gFormSetCount = 0;
  gFormIdsByEntry.clear();
  IfrBlockRemove(gFakeRefs);
  IfrBlockRemove(gStaticPackage);
  FreePoolAndClear(&gFakeRefs);
  FreePoolAndClear(&gStaticPackage);
  gFakeRefsUsed = gStaticPackageSize = gStaticPackageUsed = 0;
  AppTablesFree();
  gPageDataBase = gStaticPageDataBase;
  gPageList = gStaticPageList;
  gVariableList = gStaticVariableList;
  gFormSetKeyList = gStaticFormSetKeyList;
  gFormSetKeys = gStaticFormSetKeys;
  gRootEntryCount = 0;
  FreePoolAndClear(&gStaticFormSetGuids);
  gStaticFormSetGuidCount = 0;
  for (EFI_HANDLE& handle : gFormsNotifyHandles) {
    if (handle && gHiiDatabase) gHiiDatabase->UnregisterPackageNotify(gHiiDatabase, handle);
    handle = nullptr;
  }
  return EFI_SUCCESS;
}
