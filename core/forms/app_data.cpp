#include "core/forms/app_data.h"

#include <cstring>

#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "uefi/hii/ifr.h"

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

namespace {

// The exported package list, with its size; null when the list cannot be exported.
PoolPtr<UINT8> ExportPackageList(EFI_HII_HANDLE handle, UINTN* size) {
  *size = 0;
  if (EFI_ERROR(HiiLocateProtocols())) return {};
  UINTN needed = 0;
  EFI_STATUS status = gHiiDatabase->ExportPackageLists(gHiiDatabase, handle, &needed, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || needed == 0) return {};
  PoolPtr<UINT8> list(static_cast<UINT8*>(PoolAllocZeroed(needed)));
  if (!list) return {};
  status = gHiiDatabase->ExportPackageLists(gHiiDatabase, handle, &needed,
                                            reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(list.Get()));
  if (EFI_ERROR(status)) return {};
  *size = needed;
  return list;
}

// The first forms package of the list's bytes, or an empty span.
Bytes FirstFormsPackage(Bytes list) {
  ByteReader in(list);
  const auto header = in.Read<EFI_HII_PACKAGE_LIST_HEADER>();
  const UINTN end = header.PackageLength < list.size() ? header.PackageLength : list.size();
  for (UINTN at = sizeof(header); in.Ok() && at + sizeof(EFI_HII_PACKAGE_HEADER) <= end;) {
    const auto package = in.At(at).Read<EFI_HII_PACKAGE_HEADER>();
    const UINT32 length = HiiPackageLength(package);
    if (package.Type == EFI_HII_PACKAGE_END || length < sizeof(package) || length > end - at) return {};
    if (package.Type == EFI_HII_PACKAGE_FORMS) return list.subspan(at, length);
    at += length;
  }
  return {};
}

}  // namespace

UINT8* IfrExportFormPackage(EFI_HII_HANDLE handle, UINT64* listSize, UINT64* packageLength) {
  if (listSize) *listSize = 0;
  if (packageLength) *packageLength = 0;
  UINTN size = 0;
  const PoolPtr<UINT8> list = ExportPackageList(handle, &size);
  if (!list) return nullptr;
  if (listSize) *listSize = size;
  const Bytes forms = FirstFormsPackage(Bytes(list.Get(), size));
  const UINTN firstOpcode = sizeof(EFI_HII_PACKAGE_HEADER);
  if (forms.size() <= firstOpcode || forms[firstOpcode] != EFI_IFR_FORM_SET_OP) return nullptr;
  auto* copy = static_cast<UINT8*>(PoolDuplicate(forms.data(), forms.size()));
  if (copy && packageLength) *packageLength = forms.size();
  return copy;
}
