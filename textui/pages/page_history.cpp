// The page history: one entry per form the user reached, naming the form he came from. Forms
// rather than page numbers, since a form set that a driver publishes again gets new pages.
#include <algorithm>

#include "core/browser/pages.h"
#include "core/setup_data/setup_data.h"
#include "textui/pages/page.h"

namespace {

struct PAGE_HISTORY_ENTRY {
  UINT64 Handle;
  UINT16 FormId;
  UINT64 PredecessorHandle;
  UINT16 PredecessorFormId;
};

constexpr UINT32 kHistoryGrowth = 20;

struct PAGE_HISTORY {
  PAGE_HISTORY_ENTRY* Entries = nullptr;
  UINT32 Count = 0;
  UINT32 Capacity = 0;
  UINT32 BasePage = 0;
};
PAGE_HISTORY gHistory;

bool FormOf(UINT32 pageNumber, UINT64* handle, UINT16* formId) {
  const SETUP_PAGE* page = nullptr;
  if (EFI_ERROR(PageGetRecord(pageNumber, &page)) || !page) return false;
  *handle = page->HiiHandle;
  *formId = page->FormId;
  return true;
}

bool HasPredecessor(const PAGE_HISTORY_ENTRY& entry) { return entry.PredecessorHandle || entry.PredecessorFormId; }

INT64 FindForm(UINT64 handle, UINT16 formId) {
  for (UINT32 i = 0; i < gHistory.Count; ++i) {
    if (gHistory.Entries[i].Handle == handle && gHistory.Entries[i].FormId == formId) return i;
  }
  return -1;
}

EFI_STATUS Reserve(UINT32 capacity) {
  if (capacity <= gHistory.Capacity) return EFI_SUCCESS;
  auto* grown = static_cast<PAGE_HISTORY_ENTRY*>(PoolAllocZeroed(capacity * sizeof(PAGE_HISTORY_ENTRY)));
  if (!grown) return EFI_OUT_OF_RESOURCES;
  if (gHistory.Entries) std::copy(gHistory.Entries, gHistory.Entries + gHistory.Count, grown);
  FreePoolAndClear(&gHistory.Entries);
  gHistory.Entries = grown;
  gHistory.Capacity = capacity;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS PageHistoryPush(UINT32 from, UINT32 to) {
  if (from == to) return EFI_SUCCESS;
  UINT64 handle = 0;
  UINT16 formId = 0;
  if (!FormOf(to, &handle, &formId)) return EFI_ABORTED;
  if (!gHistory.Entries) {
    const EFI_STATUS status = Reserve(OffsetListCount(gPageList) + kHistoryGrowth);
    if (EFI_ERROR(status)) return status;
    gHistory.BasePage = to;
  }
  const INT64 found = FindForm(handle, formId);
  if (found >= 0) {
    gHistory.Count = static_cast<UINT32>(found + 1);
    if (!HasPredecessor(gHistory.Entries[found])) {
      gHistory.Entries[0] = gHistory.Entries[found];
      gHistory.Count = 1;
    }
    return EFI_SUCCESS;
  }
  if (gHistory.Count == gHistory.Capacity) {
    const EFI_STATUS status = Reserve(gHistory.Capacity + kHistoryGrowth);
    if (EFI_ERROR(status)) return status;
  }
  PAGE_HISTORY_ENTRY entry{handle, formId, 0, 0};
  if (gHistory.Count) {
    entry.PredecessorHandle = gHistory.Entries[gHistory.Count - 1].Handle;
    entry.PredecessorFormId = gHistory.Entries[gHistory.Count - 1].FormId;
  }
  gHistory.Entries[gHistory.Count++] = entry;
  return EFI_SUCCESS;
}

EFI_STATUS PageHistoryBack(UINT32 pageIndex, UINT32* pageNumber, UINT32* entryIndex) {
  if (gHistory.Count == 0) return EFI_NOT_FOUND;
  UINT64 handle = 0;
  UINT16 formId = 0;
  if (!FormOf(pageIndex, &handle, &formId)) return EFI_NOT_FOUND;
  const INT64 found = FindForm(handle, formId);
  if (found < 0) return EFI_NOT_FOUND;
  const PAGE_HISTORY_ENTRY& entry = gHistory.Entries[found];
  if (!HasPredecessor(entry)) {
    if (entryIndex) *entryIndex = 0;
    return EFI_NOT_FOUND;
  }
  const UINT32 pages = OffsetListCount(gPageList);
  for (UINT32 page = gHistory.BasePage; page < pages; ++page) {
    UINT64 pageHandle = 0;
    UINT16 pageForm = 0;
    if (FormOf(page, &pageHandle, &pageForm) && pageHandle == entry.PredecessorHandle &&
        pageForm == entry.PredecessorFormId) {
      if (pageNumber) *pageNumber = page;
      if (entryIndex) *entryIndex = static_cast<UINT32>(found);
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

void PageHistoryClear() {
  FreePoolAndClear(&gHistory.Entries);
  gHistory = PAGE_HISTORY{};
}
