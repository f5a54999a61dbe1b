#include "core/variables/setup_control.h"

#include "core/browser/browser_context.h"
#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/forms/records.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_popup.h"
#include "core/post/post_status.h"
#include "core/post/version_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/form_apply.h"
#include "core/variables/setup_front_end.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/status_code.h"

bool gInSetup = false;
bool gFormDiscardRequested = false;
UINT8 gSetupEntrySignalled = 0;
UINT8 gReopenPagePending = 0;
EFI_HII_HANDLE gReopenPageHandle = nullptr;
UINT16 gReopenPageFormId = 0;

namespace {

void CopyInto(VAR_CACHE_ENTRY* array, UINT32 count, UINT32 index, const VAR_CACHE_ENTRY& from) {
  if (!array || index >= count || !from.Buffer) return;
  // A copy that cannot be allocated leaves the default empty.
  void* copy = PoolDuplicate(from.Buffer, from.Size);
  if (copy) array[index] = {copy, from.Size};
}

void ReadNewVariables(UINT32 previousCount, UINT32 count) {
  if (EFI_ERROR(VarCacheResizeArrays(count)) || !gVarCache) return;
  for (UINT32 i = previousCount; i < count && i < gVarCacheCount; ++i) {
    UINTN size = 0;
    void* stored = VarStoreRead(i, &size);
    if (!stored) continue;
    FreePool(gVarCache[i].Buffer);
    gVarCache[i] = {stored, size};
    CopyInto(gVarCacheStdDefaults, gVarCacheStdDefaultsCount, i, gVarCache[i]);
    CopyInto(gVarCacheMfgDefaults, gVarCacheMfgDefaultsCount, i, gVarCache[i]);
  }
}

void SelectSetupMode() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&graphics))))
    UiSelectGraphicsMode(graphics);
}

// The page a removed form set's update asked to show again: the one with its handle and FormId,
// else the page that lists the other drivers' form sets.
void ReopenRequestedPage() {
  const UINT32 pages = OffsetListCount(gPageList);
  UINT32 reopen = gDynamicParentPage;
  for (UINT32 i = 1; i < pages; ++i) {
    const SETUP_PAGE* page = SetupPageAt(i);
    if (page && page->HiiHandle == reinterpret_cast<UINT64>(gReopenPageHandle) && page->FormId == gReopenPageFormId) {
      reopen = i;
      break;
    }
  }
  AdvOpenPage(reopen);
  gReopenPagePending = 0;
}

}  // namespace

EFI_STATUS SetupEnterUi() {
  FlagScope inSetup(gInSetup);
  // The boot popup that the boot flow asked for (F8) is the text-mode one, shown once.
  if (gPostStatus == POST_STATUS_BOOT_POPUP_REQUESTED) {
    TuiShowBootPopup();
    gPostStatus = POST_STATUS_IN_SETUP;
    return EFI_UNSUPPORTED;
  }
  RefreshVersionStrings();
  return UiStartFrontEnd(gImageHandle, gST);
}

EFI_STATUS BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST request) {
  switch (request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET: ExitConfirmResetWithoutSaving(); break;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT: ExitConfirmSaveAndExit(); break;
    case EFI_BROWSER_ACTION_REQUEST_EXIT: ExitConfirmDiscardAndExit(); break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
      FormApply(gUiCurrentPage);
      UiConfirmPageAction(0);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
      gFormDiscardRequested = true;
      FormDiscard(gUiCurrentPage);
      UiConfirmPageAction(0);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY: FormApply(gUiCurrentPage); break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
      gFormDiscardRequested = true;
      FormDiscard(gUiCurrentPage);
      break;
    default: break;
  }
  FormVisitedPagesClear();
  return EFI_SUCCESS;
}

void SignalSetupEntry() {
  if (gSetupEntrySignalled) return;
  SignalProtocolGuid(&SETUP_ENTER_SIGNAL);
  gSetupEntrySignalled = 1;
  HookInvoke(HOOK_SETUP_ENTER, nullptr);
  if (gPostStatus == POST_STATUS_IN_SETUP || gPostStatus == POST_STATUS_FRONT_END_RUNNING) SelectSetupMode();
  SignalProtocolGuid(&SETUP_ENTER_SIGNAL);
  StatusCodeReport(EFI_PROGRESS_CODE, EFI_SOFTWARE_DXE_BS_DRIVER | kUserSetupProgressCode);
}

void VarCacheExtend(EFI_HII_HANDLE handle, UINT32 previousCount) {
  const UINT32 count = OffsetListCount(gVariableList);
  if (count > previousCount) ReadNewVariables(previousCount, count);
  // A removed form set's handle matches no page.
  const auto pageHandle = reinterpret_cast<UINT64>(handle);
  for (UINT32 i = 1; pageHandle != kRemovedPageHandle && i < OffsetListCount(gPageList); ++i) {
    const SETUP_PAGE* page = SetupPageAt(i);
    if (!page || page->HiiHandle != pageHandle) continue;
    if ((page->Flags & PageFlag::Special) && page->ParentPageNumber == 0) {
      if (SETUP_PAGE* adopted = WorkingPageForUpdate(i)) adopted->ParentPageNumber = gDynamicParentPage;
    }
    AdvBuildPageTrees(i, i + 1);
    PageCopyControlDefaults(page, previousCount);
  }
  if (gReopenPagePending == 1) ReopenRequestedPage();
}
