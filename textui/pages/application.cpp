#include "textui/pages/application.h"

#include "core/setup_data/setup_data.h"
#include "textui/screen.h"

namespace {

constexpr UINT16 kLargeColumns = 100;
constexpr UINT16 kLargeRows = 31;
constexpr UINT16 kSmallColumns = 80;
constexpr UINT16 kSmallRows = 24;

TuiApplication* AsApplication(TuiObject* object) { return static_cast<TuiApplication*>(object); }

template <typename T>
EFI_STATUS GrowByOne(T*** array, UINTN count) {
  auto** grown = static_cast<T**>(PoolAllocZeroed((count + 1) * sizeof(T*)));
  if (!grown) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < count; ++i) grown[i] = (*array)[i];
  FreePoolAndClear(array);
  *array = grown;
  return EFI_SUCCESS;
}

EFI_STATUS ApplicationAddPage(TuiApplication* application, const SETUP_PAGE* record) {
  if (!record) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = GrowByOne(&application->Pages, application->PageCount);
  if (EFI_ERROR(status)) return status;
  // A page that cannot be shown keeps its slot, so that slots stay page numbers.
  const UINT32 slot = application->PageCount++;
  if (record->HiiHandle == kNoFormSetHandle) return EFI_SUCCESS;
  TuiPage* page = nullptr;
  status = TuiNew(gTuiPageMethods, &page);
  if (EFI_ERROR(status)) return status;
  status = TuiInitialize(page, record);
  if (EFI_ERROR(status)) {
    TuiDestroy(page, TRUE);
    return status;
  }
  application->Pages[slot] = page;
  return EFI_SUCCESS;
}

template <typename T, typename ENTRY>
EFI_STATUS CreateInputs(TuiApplication* application, const TUI_OBJECT_METHODS& methods, const ENTRY* table, UINTN count,
                        T*** objects, UINT64* made) {
  *objects = static_cast<T**>(PoolAllocZeroed(count * sizeof(T*)));
  if (!*objects) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < count; ++i) {
    T* object = nullptr;
    if (EFI_ERROR(TuiNew(methods, &object))) continue;
    TuiInitialize(object, &table[i]);
    TuiSetCallback(object, application, table[i].Handler, nullptr);
    (*objects)[i] = object;
  }
  *made = count;
  return EFI_SUCCESS;
}

EFI_STATUS ApplicationInitialize(TuiObject* object, const void* record) {
  TuiApplication* application = AsApplication(object);
  EFI_STATUS status = TuiActionInputCreate(&application->Input);
  if (EFI_ERROR(status)) return status;
  gTuiActionInput = application->Input;
  const auto* list = record ? static_cast<const OFFSET_LIST*>(record) : gPageList;
  status = TuiApplicationAddAllPages(application, list);
  if (EFI_ERROR(status)) return status;
  status = CreateInputs(application, gTuiHotKeyMethods, gHotKeyTable, kHotKeyCount, &application->HotKeys,
                        &application->HotKeyCount);
  if (EFI_ERROR(status)) return status;
  return CreateInputs(application, gTuiHotClickMethods, gTuiHotClickTable, kHotClickCount, &application->HotClicks,
                      &application->HotClickCount);
}

// The hot clicks of the screen size shown: the first half on the large screen, the second
// (less the empty last entry) on the small one.
void HotClickRange(const TuiApplication* application, UINT64* first, UINT64* end) {
  *first = *end = 0;
  const UINT64 count = application->HotClickCount;
  if (gTuiScreenColumns == kLargeColumns && gTuiScreenRows == kLargeRows && count > 1) {
    *end = count / 2;
  } else if (gTuiScreenColumns == kSmallColumns && gTuiScreenRows == kSmallRows && count > 1) {
    *first = count / 2;
    *end = count - 1;
  }
}

bool IsIgnoredKey(const TuiActionInput* input) {
  const KEY_RECORD* key = TuiPendingKey(input);
  if (!key) return false;
  const bool lock = key->PhysicalKey == PhysicalKey::CapsLock || key->PhysicalKey == PhysicalKey::NumLock ||
                    key->PhysicalKey == PhysicalKey::ScrollLock;
  return lock || (key->ScanCode == 0 && key->UnicodeChar == 0);
}

EFI_STATUS ApplicationHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiApplication* application = AsApplication(object);
  for (UINT64 i = 0; i < application->HotKeyCount; ++i) {
    if (application->HotKeys[i] && !EFI_ERROR(TuiHandleAction(application->HotKeys[i], input))) return EFI_SUCCESS;
  }
  UINT64 first = 0, end = 0;
  HotClickRange(application, &first, &end);
  for (UINT64 i = first; i < end; ++i) {
    if (application->HotClicks[i] && !EFI_ERROR(TuiHandleAction(application->HotClicks[i], input))) return EFI_SUCCESS;
  }
  return IsIgnoredKey(input) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS ApplicationDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiObjectMethods.Destroy(object, FALSE);
  TuiApplication* application = AsApplication(object);
  if (application->Input) {
    if (gTuiActionInput == application->Input) gTuiActionInput = nullptr;
    application->Input->Methods->Destroy(application->Input, TRUE);
    application->Input = nullptr;
  }
  TuiApplicationDestroyPages(application);
  for (UINT64 i = 0; i < application->HotKeyCount; ++i) TuiDestroy(application->HotKeys[i], TRUE);
  FreePoolAndClear(&application->HotKeys);
  application->HotKeyCount = 0;
  for (UINT64 i = 0; i < application->HotClickCount; ++i) TuiDestroy(application->HotClicks[i], TRUE);
  FreePoolAndClear(&application->HotClicks);
  application->HotClickCount = 0;
  PageHistoryClear();
  if (gTuiApplication == application) gTuiApplication = nullptr;
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS ApplicationCreate(TuiObject** object) {
  const EFI_STATUS status = TuiCreateAs<TuiApplication>(object, gTuiObjectMethods.Create, &gTuiApplicationMethods);
  if (!EFI_ERROR(status)) AsApplication(*object)->PageChanged = 1;
  return status;
}

}  // namespace

TUI_APPLICATION_METHODS gTuiApplicationMethods = {
    {
        ApplicationCreate,
        ApplicationDestroy,
        ApplicationInitialize,
        TuiReturnZero,
        ApplicationHandleAction,
        TuiInherit<&gTuiObjectMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    ApplicationAddPage,
};

EFI_STATUS TuiApplicationRunOnce(TuiApplication* application) {
  if (TuiPage* page = TuiApplicationCurrentPage()) {
    if (application->PageChanged) TuiClearScreen(0);
    TuiDraw(page);
    application->PageChanged = 0;
  }
  TuiFlushScreen();
  TuiActionInput* input = application->Input;
  if (EFI_ERROR(TuiActionInputPoll(input))) return EFI_NOT_READY;
  // The page first: its controls and Escape come before the global hot keys.
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (TuiPage* page = TuiApplicationCurrentPage()) status = TuiHandleAction(page, input);
  if (EFI_ERROR(status) && input->Kind != TUI_INPUT_NONE) status = TuiHandleAction(application, input);
  TuiActionInputClear(input);
  return status;
}
