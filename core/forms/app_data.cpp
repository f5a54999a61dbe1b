#include "core/forms/app_data.h"

#include <cstring>

#include "core/setup_data/setup_data.h"

FORMSET_ENTRY* gFormSetTable = nullptr;
UINTN gFormSetCount = 0;

Bytes FORMSET_ENTRY::PackageBytes() const {
  if (!Package) return {};
  EFI_HII_PACKAGE_HEADER header;
  std::memcpy(&header, Package, sizeof(header));
  return Bytes(Package, HiiPackageLength(header));
}

// Until form sets are parsed, the working tables are the setup data's own: nothing was built, so
// nothing is freed.
EFI_STATUS AppDataFree() {
  gPageDataBase = gStaticPageDataBase;
  gPageList = gStaticPageList;
  gVariableList = gStaticVariableList;
  gFormSetKeyList = gStaticFormSetKeyList;
  gFormSetKeys = gStaticFormSetKeys;
  return EFI_SUCCESS;
}
