// The setup data blob: the compiled static configuration of the setup core (pages, controls,
// variables, form-set keys and title strings), stored in a freeform section of the driver's own
// firmware file. It is read once at entry, checked whole against the section, and owned by the
// setup core for the driver's life; only the two title string ids in it are ever written.
#pragma once

#include "core/forms/records.h"
#include "runtime/bytes.h"
#include "uefi/base.h"

// The subtype GUID that begins the section's data; the blob follows it.
constexpr EFI_GUID SETUP_DATA_SECTION_GUID = {
    0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};

// Every offset is relative to the first byte of the header.
struct SETUP_DATA_HEADER {
  UINT8 Reserved1[20];
  EFI_GUID StaticFormSetGuid;  // the FORM_SET GUID of the static form-set entry
  UINT8 Reserved2[4];
  UINT32 TitleStringIds;
  UINT32 PageList;
  UINT32 ControlArea;
  UINT32 VariableList;
  UINT32 FormSetPackageSizes;  // 8-byte slots, one per form-set key from key 1
  UINT32 SpecialVariableList;  // also the end of the package sizes
  UINT32 FormSetKeyList;
};
static_assert(sizeof(SETUP_DATA_HEADER) == 0x44);
static_assert(offsetof(SETUP_DATA_HEADER, StaticFormSetGuid) == 0x14);
static_assert(offsetof(SETUP_DATA_HEADER, TitleStringIds) == 0x28);
static_assert(offsetof(SETUP_DATA_HEADER, FormSetKeyList) == 0x40);

// The blob: its header, then the tables at the header's offsets.
struct SETUP_DATA {
  SETUP_DATA_HEADER Header;
};

// A UINT32 count followed by count UINT32 offsets, each from the list's own first byte.
struct OFFSET_LIST {
  UINT32 Count;
};

UINT32 OffsetListCount(const OFFSET_LIST* list);
// The record at an index, or null when the list is missing or the index is at or beyond its count.
const void* OffsetListEntry(const OFFSET_LIST* list, UINT32 index);

// The title string-id table: the title line at byte 8, the version line at byte 10.
constexpr UINTN kTitleLineEntry = 4;
constexpr UINTN kVersionLineEntry = 5;
constexpr UINTN kTitleStringIdCount = 6;

struct FORMSET_PACKAGE_SIZE {
  UINT32 FormsPackageLength;  // of the forms package the compiled pages were built from
  UINT32 Reserved;
};
static_assert(sizeof(FORMSET_PACKAGE_SIZE) == 8);

// Pointers into the blob. The working copies (gPageDataBase, gPageList, gVariableList,
// gFormSetKeyList, gFormSetKeys) are replaced by the application data build; the static ones
// keep the blob's own tables.
extern const UINT8* gPageDataBase;
extern const UINT8* gStaticPageDataBase;
extern UINT16* gTuiTitleStringIds;
extern const OFFSET_LIST* gPageList;
extern const OFFSET_LIST* gStaticPageList;
extern const UINT8* gStaticControlArea;
extern const OFFSET_LIST* gVariableList;
extern const OFFSET_LIST* gStaticVariableList;
extern const FORMSET_PACKAGE_SIZE* gFormSetPackageSizes;
extern UINTN gFormSetPackageSizesSize;  // in bytes
extern const OFFSET_LIST* gSpecialVariableList;
extern const OFFSET_LIST* gFormSetKeyList;
extern const OFFSET_LIST* gStaticFormSetKeyList;
extern const FORMSET_KEY* gFormSetKeys;
extern const FORMSET_KEY* gStaticFormSetKeys;

// Reads the first freeform section of the driver's own firmware file whose data begins with
// SETUP_DATA_SECTION_GUID, checks every offset and count of the blob against it, and on success
// keeps the section and points gPageDataBase at the blob. EFI_VOLUME_CORRUPTED for a blob that
// does not fit its section; otherwise the status of the failing lookup or read.
EFI_STATUS SetupDataRead(EFI_HANDLE imageHandle);

// Points the globals above at the blob's tables and allocates the POST display's progress-bar
// record. Runs after SetupDataRead and before anything reads the tables.
EFI_STATUS SetupDataResolveTables();

// Frees the section and clears every global above; for an entry that fails.
void SetupDataFree();

// The checks of SetupDataRead on the bytes of a blob (the section data after the GUID).
bool SetupDataIsWellFormed(Bytes blob);

// Readers of the tables; each answers null for an index that names no entry.
const SETUP_PAGE* SetupPageAt(UINT32 pageNumber);
const SETUP_VARIABLE* SetupVariableAt(UINT32 variableIndex);
const FORMSET_KEY* FormSetKeyAt(UINT32 keyIndex);
