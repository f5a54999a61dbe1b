// What the application data build and its teardown share.
#pragma once

#include <unordered_set>
#include <vector>

#include "core/forms/records.h"
#include "uefi/base.h"

// The build's notifications of forms packages: new, removed and added.
constexpr UINTN kFormsNotifyCount = 3;
extern EFI_HANDLE gFormsNotifyHandles[kFormsNotifyCount];

// The REFs that the root page's links to compiled pages show, and the static entry's package: a
// FORM_SET followed by one REF per compiled top-level page whose form set was collected.
extern UINT8* gFakeRefs;
extern UINTN gFakeRefsUsed;
extern UINT8* gStaticPackage;
extern UINTN gStaticPackageSize;
extern UINTN gStaticPackageUsed;

// The FormIds inside each collected form set's scope, built on first use.
extern std::vector<std::unordered_set<UINT16>> gFormIdsByEntry;

// An entry's package, registered as a block of IFR while the entry holds it.
void SetEntryPackage(FORMSET_ENTRY& entry, UINT8* package, UINT64 length);
void FreeEntryPackage(FORMSET_ENTRY& entry);
