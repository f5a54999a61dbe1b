#include "core/browser/pages.h"

#include "core/browser/browser_context.h"
#include "core/browser/config_access.h"
#include "core/forms/app_tables.h"
#include "core/setup_data/setup_data.h"

namespace {

// The question types that PageFindQuestion looks at.
bool HasQuestionId(UINT16 type) {
  switch (type) {
    case CTRL_ONE_OF:
    case CTRL_CHECKBOX:
    case CTRL_NUMERIC:
    case CTRL_PASSWORD:
    case CTRL_ACTION:
    case CTRL_SUBMENU:
    case CTRL_DATE:
    case CTRL_TIME:
    case CTRL_STRING:
    case CTRL_ORDERED_LIST: return true;
    default: return false;
  }
}

}  // namespace

EFI_STATUS PageGetRecord(UINTN pageNumber, const SETUP_PAGE** page) {
  if (!gPageList) return EFI_NOT_READY;
  if (pageNumber >= OffsetListCount(gPageList)) return EFI_INVALID_PARAMETER;
  *page = SetupPageAt(static_cast<UINT32>(pageNumber));
  return *page ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

bool PageIsModal(UINTN pageNumber) {
  const SETUP_PAGE* page = nullptr;
  return PageGetRecord(pageNumber, &page) == EFI_SUCCESS && (page->Flags & PageFlag::Modal);
}

EFI_STATUS PageGetControl(UINTN pageNumber, UINTN position, SETUP_CONTROL** control) {
  const SETUP_PAGE* page = nullptr;
  const EFI_STATUS status = PageGetRecord(pageNumber, &page);
  if (EFI_ERROR(status)) return status;
  if (page->HiiHandle == kNoFormSetHandle) return EFI_NOT_FOUND;
  UINT32 offset = 0;
  if (!PageControlOffset(page, position, &offset) || !gControlArea ||
      offset + sizeof(SETUP_CONTROL) > gControlAreaSize) {
    return EFI_INVALID_PARAMETER;
  }
  *control = reinterpret_cast<SETUP_CONTROL*>(gControlArea + offset);
  return EFI_SUCCESS;
}

EFI_STATUS PageGetControlCount(UINTN pageNumber, UINTN* count) {
  const SETUP_PAGE* page = nullptr;
  const EFI_STATUS status = PageGetRecord(pageNumber, &page);
  if (!EFI_ERROR(status)) *count = page->ControlCount;
  return status;
}

EFI_STATUS PageFindQuestion(UINTN pageNumber, UINT16 questionId, UINTN* position) {
  UINTN count = 0;
  EFI_STATUS status = PageGetControlCount(pageNumber, &count);
  if (EFI_ERROR(status)) return status;
  for (UINTN k = 0; k < count; ++k) {
    SETUP_CONTROL* control = nullptr;
    if (EFI_ERROR(PageGetControl(pageNumber, k, &control))) continue;
    if (HasQuestionId(control->Type & kControlTypeMask) && control->QuestionId == questionId) {
      *position = k;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

void QuestionCallbackAll(UINTN action) {
  FlagScope inCallback(gInBrowserCallback);
  const UINTN pages = OffsetListCount(gPageList);
  for (UINTN n = 0; n < pages; ++n) {
    UINTN count = 0;
    if (EFI_ERROR(PageGetControlCount(n, &count))) continue;
    for (UINTN k = 0; k < count; ++k) {
      SETUP_CONTROL* control = nullptr;
      if (EFI_ERROR(PageGetControl(n, k, &control)) || !(control->Flags & CF_CALLBACK)) continue;
      QuestionSaveOldValue(nullptr);
      QuestionInvokeCallback(control, control->QuestionId, action);
    }
  }
}
