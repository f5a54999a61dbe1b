// The application data: the setup core's working copy of every setup form. AppDataBuild joins
// the pages compiled into the setup data with every form set of the HII database that the browser
// accepts into one page list, one control area, one variable list and one form-set key list
// (core/forms/app_tables.h); pages, controls and variables are then addressed by page number,
// offset and variable index everywhere in the driver.
//
// Form sets come from other drivers. One whose package is malformed yields the pages that it
// gave up to the fault and fails alone; the build goes on with the next.
#pragma once

#include "core/forms/records.h"
#include "runtime/bytes.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"

// Vendor of the setup core's own form sets and variables.
constexpr EFI_GUID SETUP_CORE_VENDOR_GUID = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};
// Vendor of the "DynamicPageCount" variable.
constexpr EFI_GUID DYNAMIC_PAGE_VARIABLE_GUID = {
    0xB63BF800, 0xF267, 0x4F55, {0x92, 0x17, 0xE9, 0x7F, 0xB3, 0xB6, 0x98, 0x46}};

// The form sets of the build: entries 0 ... count - 2 are the collected form sets in the HII
// database's order, with their handles at the same index of gFormSetHandles; the last entry
// stands for the compiled setup data.
extern FORMSET_ENTRY* gFormSetTable;
extern UINTN gFormSetCount;
extern EFI_HII_HANDLE* gFormSetHandles;

// Form-set GUIDs of the compiled pages.
extern EFI_GUID* gStaticFormSetGuids;
extern UINTN gStaticFormSetGuidCount;

// Top-level entries of the root page.
extern UINTN gRootEntryCount;
// Form sets parsed from IFR by the last build or update (also the variable "DynamicPageCount").
extern UINT64 gDynamicPageCount;
// The board's page that lists other drivers' form sets (a compiled page holding a CTRL_MENU_BAR
// control): the parent of their special top-level pages. 0 when the compiled pages have none.
extern UINT16 gDynamicParentPage;

EFI_STATUS AppDataBuild();
EFI_STATUS AppDataFree();

// The form sets to build: those of the running SendForm, else every package list with forms.
EFI_STATUS AppDataCollectHandles();
// Every package list of the HII database, as a pool array, or null.
EFI_HII_HANDLE* HiiListAllPackageLists(UINTN* count);
// A pool copy of the package list's first forms package when that begins with a FORM_SET, else
// null. *listSize is the exported list's size, *packageLength the copy's.
UINT8* IfrExportFormPackage(EFI_HII_HANDLE handle, UINT64* listSize, UINT64* packageLength);
// Class and subclass of the entry's form set, from its GUID opcodes.
EFI_STATUS IfrReadFormSetClass(FORMSET_ENTRY* entry);
// The collected entry whose form set has this GUID, class and subclass and a form with formId;
// gFormSetCount - 1 when none has.
UINTN FormSetFindForPage(const EFI_GUID& formSetGuid, UINT16 formSetClass, UINT16 subClass, UINT16 formId);
// Parses the entry's form set from its IFR into pages, controls and variables.
EFI_STATUS IfrParseFormSet(FORMSET_ENTRY* entry);

// Adds an entry to the root page: a link control of type to page destination.
EFI_STATUS RootPageAddLink(UINT16 type, UINT64 hiiHandle, UINT16 destination, UINT32 flags, const UINT8* opcode);

// Tells the user of a limit the build ran into; it carries on.
// Writes gDynamicPageCount to the "DynamicPageCount" variable and reloads its cache entry.
EFI_STATUS WriteDynamicPageCount();

EFI_STATUS ShowUnrecoverableError(const CHAR16* message);
