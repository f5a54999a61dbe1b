// A replacement form set's pages taking over the page slots of the form set it replaces, so that
// page numbers that the front end holds stay valid.
#include <cstring>

#include "core/browser/package_notify.h"
#include "core/forms/app_tables.h"
#include "core/forms/form_graph.h"

namespace {

SETUP_CONTROL* ControlOf(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset;
  if (!PageControlOffset(page, position, &offset) || offset + sizeof(SETUP_CONTROL) > gControlAreaSize) return nullptr;
  return reinterpret_cast<SETUP_CONTROL*>(gControlArea + offset);
}

// Calls visit(page) for every working page of the form set.
template <typename Visit>
void ForEachPageOf(UINT64 hiiHandle, Visit visit) {
  for (UINTN n = 1; n < WorkingPageCount(); ++n) {
    SETUP_PAGE* page = WorkingPageForUpdate(n);
    if (page && page->HiiHandle == hiiHandle) visit(page);
  }
}

}  // namespace

void PageRetargetLinks(UINT64 hiiHandle, UINT16 from, UINT16 to) {
  ForEachPageOf(hiiHandle, [&](SETUP_PAGE* page) {
    for (UINTN k = 0; k < page->ControlCount; ++k) {
      SETUP_CONTROL* control = ControlOf(page, k);
      if (control && control->DestinationPage == from) control->DestinationPage = to;
    }
  });
}

void PageSlotTakeOver(const SETUP_PAGE* page, UINTN size, SETUP_PAGE* slot) {
  const UINT16 number = page->PageNumber;
  const UINT16 slotNumber = slot->PageNumber;
  for (UINTN k = 0; k < page->ControlCount; ++k) {
    if (SETUP_CONTROL* control = ControlOf(page, k)) {
      control->PageNumber = slotNumber;
      if (control->DestinationPage == number) control->DestinationPage = slotNumber;
    }
  }
  PageRetargetLinks(page->HiiHandle, FormGraphGetPage(page->FormId), slotNumber);
  ForEachPageOf(page->HiiHandle, [&](SETUP_PAGE* other) {
    if (other->ParentPageNumber == number) other->ParentPageNumber = slotNumber;
  });
  std::memcpy(slot, page, size);
  slot->PageNumber = slotNumber;
}

namespace {

// The parse numbered the forms after this one as if it had been appended: one lower now.
void Renumber(UINT64 hiiHandle, UINT16 formId, UINT16 number, UINT16 slotNumber) {
  auto shifted = [&](UINT16 page) -> UINT16 {
    if (page == number) return slotNumber;
    return page > number && page != kNoDestinationPage ? static_cast<UINT16>(page - 1) : page;
  };
  if (gFormGraph) {
    for (FORM_GRAPH_ENTRY& entry : gFormGraph->Entries) {
      entry.Page = entry.FormId == formId ? slotNumber : shifted(entry.Page);
      entry.ParentPage = shifted(entry.ParentPage);
    }
    FormGraphReindex();
  }
  ForEachPageOf(hiiHandle, [&](SETUP_PAGE* page) {
    page->ParentPageNumber = shifted(page->ParentPageNumber);
    for (UINTN k = 0; k < page->ControlCount; ++k) {
      SETUP_CONTROL* control = ControlOf(page, k);
      if (control && control->DestinationPage > number && control->DestinationPage != kNoDestinationPage) {
        --control->DestinationPage;
      }
    }
  });
}

}  // namespace

// A page that finds no removed slot of its FormId is appended like any other.
EFI_STATUS PageSlotReuse(const SETUP_PAGE* page, UINTN size) {
  SETUP_PAGE* slot = nullptr;
  for (UINTN n = 1; n < WorkingPageCount() && !slot; ++n) {
    SETUP_PAGE* candidate = WorkingPageForUpdate(n);
    if (candidate && candidate->HiiHandle == kRemovedPageHandle && candidate->FormId == page->FormId) slot = candidate;
  }
  if (!slot) return EFI_UNSUPPORTED;
  if (slot->ControlCount != page->ControlCount) {
    PageRetargetLinks(page->HiiHandle, FormGraphGetPage(page->FormId), page->PageNumber);
    return EFI_UNSUPPORTED;
  }
  const UINT16 number = page->PageNumber;
  const UINT16 slotNumber = slot->PageNumber;
  PageSlotTakeOver(page, size, slot);
  Renumber(slot->HiiHandle, slot->FormId, number, slotNumber);
  return EFI_SUCCESS;
}
