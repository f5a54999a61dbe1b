#include "core/variables/setup_control.h"

#include "core/browser/browser_context.h"
#include "core/browser/front_end.h"
#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/forms/records.h"
#include "core/hooks/hooks.h"
#include "core/post/version_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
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

}  // namespace

EFI_STATUS SetupEnterUi() {
  FlagScope inSetup(gInSetup);
  RefreshVersionStrings();
  return UiStartFrontEnd(gImageHandle, gST);
}

// Only the discard requests' own effect on the callback's value is carried out for now: the exit
// dialogs and the page apply and discard come with the front end.
EFI_STATUS BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST request) {
  if (request == EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT || request == EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD) {
    gFormDiscardRequested = true;
  }
  return EFI_SUCCESS;
}

void SignalSetupEntry() {
  if (gSetupEntrySignalled) return;
  SignalProtocolGuid(&SETUP_ENTER_SIGNAL);
  gSetupEntrySignalled = 1;
  HookInvoke(HOOK_SETUP_ENTER, nullptr);
  SignalProtocolGuid(&SETUP_ENTER_SIGNAL);
  StatusCodeReport(EFI_PROGRESS_CODE, EFI_SOFTWARE_DXE_BS_DRIVER | kUserSetupProgressCode);
}

void VarCacheExtend(EFI_HII_HANDLE handle, UINT32 previousCount) {
  const UINT32 count = OffsetListCount(gVariableList);
  if (count > previousCount) ReadNewVariables(previousCount, count);
  const auto pageHandle = reinterpret_cast<UINT64>(handle);
  if (pageHandle == kRemovedPageHandle) return;
  for (UINT32 i = 1; i < OffsetListCount(gPageList); ++i) {
    const SETUP_PAGE* page = SetupPageAt(i);
    if (!page || page->HiiHandle != pageHandle) continue;
    if ((page->Flags & PageFlag::Special) && page->ParentPageNumber == 0) {
      if (SETUP_PAGE* adopted = WorkingPageForUpdate(i)) adopted->ParentPageNumber = gDynamicParentPage;
    }
    PageCopyControlDefaults(page, previousCount);
  }
}
