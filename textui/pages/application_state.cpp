// The application's page slots and the current page, apart from the application's class so that
// the controls that ask for the current page need nothing else of it.
#include "core/setup_data/setup_data.h"
#include "textui/pages/application.h"

TuiApplication* gTuiApplication = nullptr;

namespace {

template <typename T>
EFI_STATUS GrowByOne(T*** array, UINTN count) {
  auto** grown = static_cast<T**>(PoolAllocZeroed((count + 1) * sizeof(T*)));
  if (!grown) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < count; ++i) grown[i] = (*array)[i];
  FreePoolAndClear(array);
  *array = grown;
  return EFI_SUCCESS;
}

}  // namespace

void TuiApplicationDestroyPages(TuiApplication* application) {
  for (UINT32 i = 0; i < application->PageCount; ++i) TuiDestroy(application->Pages[i], TRUE);
  FreePoolAndClear(&application->Pages);
  application->PageCount = 0;
}

EFI_STATUS TuiApplicationAddAllPages(TuiApplication* application, const OFFSET_LIST* list) {
  const UINT32 count = OffsetListCount(list);
  if (count == 0) return EFI_OUT_OF_RESOURCES;
  for (UINT32 i = 0; i < count; ++i) {
    application->CurrentPage = i;
    const SETUP_PAGE* page = SetupPageAt(i);
    if (!page) {
      if (EFI_ERROR(GrowByOne(&application->Pages, application->PageCount))) return EFI_OUT_OF_RESOURCES;
      ++application->PageCount;
      continue;
    }
    TuiApplicationAddPage(application, page);
  }
  return EFI_SUCCESS;
}

TuiPage* TuiApplicationCurrentPage() {
  TuiApplication* application = gTuiApplication;
  if (!application || application->CurrentPage >= application->PageCount) return nullptr;
  return application->Pages[application->CurrentPage];
}

BOOLEAN TuiApplicationSetCurrentPage(UINT32 index) {
  TuiApplication* application = gTuiApplication;
  if (!application || index == kNoDestinationPage || index >= application->PageCount || !application->Pages[index]) {
    return FALSE;
  }
  application->CurrentPage = index;
  return TRUE;
}

EFI_STATUS TuiApplicationRebuildPages(TuiApplication* application) {
  const UINT32 current = application->CurrentPage;
  TuiApplicationDestroyPages(application);
  const EFI_STATUS status = TuiApplicationAddAllPages(application, gPageList);
  application->CurrentPage = current < application->PageCount && application->Pages[current] ? current : 0;
  application->PageChanged = 1;
  return status;
}

BOOLEAN TuiPageIsEditing(const TuiPage* page) {
  for (UINT32 i = 0; page && page->Frames && i < page->FrameCount; ++i) {
    const TuiControl* current = TuiFrameCurrentControl(page->Frames[i]);
    if (current && current->Editing) return TRUE;
  }
  return FALSE;
}

TuiFrame* TuiPageFrame(const TuiPage* page, UINT32 frameType) {
  for (UINT32 i = 0; page && page->Frames && i < page->FrameCount; ++i) {
    if (page->Frames[i] && page->Frames[i]->Layout.FrameType == frameType) return page->Frames[i];
  }
  return nullptr;
}

TuiControl* TuiFindControl(UINT64 hiiHandle, UINT16 controlType, UINT16 questionId) {
  TuiFrame* main = TuiPageFrame(TuiApplicationCurrentPage(), TUI_FRAME_MAIN);
  for (UINT32 i = 0; main && i < main->ControlCount; ++i) {
    TuiControl* control = main->Controls[i];
    if (control->Control.HiiHandle == hiiHandle && ControlType(control->Control) == controlType &&
        control->Control.QuestionId == questionId) {
      return control;
    }
  }
  return nullptr;
}
