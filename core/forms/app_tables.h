// The working tables of the application data build: while a build or a dynamic parse runs, the
// page list, the root page, the variable list and the form-set key list are kept in growing
// buffers; the finishes join each into one block of an OFFSET_LIST followed by its records and
// point the global tables at it. The control area is appended to in place.
//
// Buffers grow geometrically, so a build takes time in proportion to what it appends.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// The control area: SETUP_CONTROL records at 8-byte aligned offsets.
extern UINT8* gControlArea;
extern UINTN gControlAreaSize;  // bytes in use

// ---- Appends ------------------------------------------------------------------------------------

// Appends data to a growing record whose UINT32 count sits at 0x1C (a page under construction).
// The first call copies data as the record and, when that count is 0, keeps only its 32-byte
// header; later calls add data at the end and count it. EFI_OUT_OF_RESOURCES when it cannot grow.
EFI_STATUS OffsetListAppend(UINT8** buffer, UINTN* capacity, UINTN* used, const void* data, UINTN size);

// The record stays appended past the supported count; the user is told.
EFI_STATUS VariableListAppend(const SETUP_VARIABLE& record);
EFI_STATUS FormSetKeyListAppend(const FORMSET_KEY& record);
EFI_STATUS PageDataAppend(const SETUP_PAGE* page, UINTN size);
// The offset of the record in gControlArea; EFI_OUT_OF_RESOURCES when the area cannot grow.
EFI_STATUS ControlAreaAppend(const void* record, UINTN size, UINT32* offset);

// Index of the key equal to {guid, class, subclass}, appending it when there is none; 0xFFFF when
// it cannot be appended.
UINT16 FormSetKeyFindOrAdd(const EFI_GUID& guid, UINT16 formSetClass, UINT16 subClass);

// ---- The tables under construction --------------------------------------------------------------

// Variables so far; the position is the variable index.
UINTN WorkingVariableCount();
SETUP_VARIABLE* WorkingVariable(UINTN index);
// Indexes of the working variables with guid, lowest first; the caller walks them in order.
// The span stays valid until the next append.
struct VARIABLE_INDEX_RANGE {
  const UINT32* First;
  UINTN Count;
};
VARIABLE_INDEX_RANGE WorkingVariablesWithGuid(const EFI_GUID& guid);

// Pages so far, the root page included: the page number the next appended page takes.
UINTN WorkingPageCount();
const SETUP_PAGE* WorkingPage(UINTN pageNumber);  // null for the root page and past the end
SETUP_PAGE* WorkingPageForUpdate(UINTN pageNumber);

// A page record under construction: the header, then the control offsets appended so far.
struct PAGE_BUFFER {
  UINT8* Record;
  UINTN Capacity;
  UINTN Used;
};
inline SETUP_PAGE* PageBufferHeader(const PAGE_BUFFER& page) { return reinterpret_cast<SETUP_PAGE*>(page.Record); }

// Frees a page buffer's record when it goes out of scope, wherever appends have moved it.
struct PAGE_BUFFER_OWNER {
  PAGE_BUFFER& Page;
  ~PAGE_BUFFER_OWNER();
};

// The root page record (page 0) under construction.
extern PAGE_BUFFER gRootPage;
EFI_STATUS RootPageSet(const SETUP_PAGE* page, UINTN size);
EFI_STATUS RootPageAppendOffset(UINT32 controlOffset);

// True when a page list, root page or page data is under construction or built.
bool AppTablesInUse();

// ---- Finishes -----------------------------------------------------------------------------------

EFI_STATUS FormSetKeyListFinish();
EFI_STATUS VariableListFinish();
EFI_STATUS PageListFinish();

// Rebuilds the working tables from the finished blocks, so that a dynamic parse can append to
// them. The finishes that follow point the tables at new blocks; the caller keeps the old ones
// (AppPageBlock and the others below) and frees them once nothing refers to them.
EFI_STATUS AppDataReopen();

// Frees every working buffer and finished block of this module and clears the form graph.
void AppTablesFree();

// The finished blocks the globals point at while the build's tables are in force.
UINT8* AppPageBlock();
UINT8* AppVariableBlock();
UINT8* AppKeyBlock();
