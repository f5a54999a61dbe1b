// The working tables of all setup forms, built from the setup data and the HII form sets.
#pragma once

#include "runtime/bytes.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"

// A form set the form parser collected from the HII database; the last entry of the table stands
// for the setup data.
struct FORMSET_ENTRY {
  const UINT8* Package;  // a pool copy of the forms package; null: none
  EFI_HII_HANDLE HiiHandle;
  UINT16 Class;
  UINT64 PackageListSize;  // of the exported package list; 0 for the setup data's entry
  UINT8 Parsed;
  UINT16 SubClass;

  // The package's bytes, as long as its header says.
  Bytes PackageBytes() const;
};

extern FORMSET_ENTRY* gFormSetTable;
extern UINTN gFormSetCount;

// Discards the working tables; the page, variable and form-set key lists are the setup data's
// own again. Always EFI_SUCCESS.
EFI_STATUS AppDataFree();

// A pool copy of the first forms package of a package list when it begins with FORM_SET, else
// null. listSize (optional) receives the exported list's size, packageLength (optional) the
// package's length (0 when none).
UINT8* IfrExportFormPackage(EFI_HII_HANDLE handle, UINT64* listSize, UINT64* packageLength);
