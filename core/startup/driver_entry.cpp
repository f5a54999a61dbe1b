#include "core/startup/driver_entry.h"

#include "core/browser/form_browser.h"
#include "core/forms/app_data.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_defaults.h"
#include "core/hooks/hooks.h"
#include "core/post/post_display.h"
#include "core/post/post_status.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/hii_database.h"

EFI_HANDLE gSetupHandle = nullptr;
EFI_HII_HANDLE gSetupHiiHandle = nullptr;
REFRESH_EVENT_ENTRY* gRefreshEventList = nullptr;
UINT32 gRefreshEventCount = 0;

namespace {

// The text screen's title and version lines are always the driver's own strings 3 and 4.
constexpr UINT16 kTitleLineStringId = 3;
constexpr UINT16 kVersionLineStringId = 4;

BGRT_STATUS_PROTOCOL gBgrtStatusProtocol = {BgrtInvalidateStatus};

// The start-up code binds the tables before the entry runs; a second entry keeps them.
void BindServiceTables(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  if (!gST) RuntimeBind(imageHandle, systemTable);
}

EFI_HII_DATABASE_PROTOCOL* HiiDatabase() {
  void* database = nullptr;
  return gBS->LocateProtocol(&EFI_HII_DATABASE_PROTOCOL_GUID, nullptr, &database) == EFI_SUCCESS
             ? static_cast<EFI_HII_DATABASE_PROTOCOL*>(database)
             : nullptr;
}

// The image loader attaches the image's own package list to its handle. Without it the driver
// runs without its strings.
void RegisterOwnStrings(EFI_HANDLE imageHandle) {
  void* packageList = nullptr;
  EFI_STATUS status = gBS->OpenProtocol(imageHandle, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, &packageList, imageHandle,
                                        nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  EFI_HII_DATABASE_PROTOCOL* database = HiiDatabase();
  if (status == EFI_SUCCESS && database) {
    status = database->NewPackageList(database, static_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(packageList), nullptr,
                                      &gSetupHiiHandle);
  } else if (status == EFI_SUCCESS) {
    status = EFI_NOT_FOUND;
  }
  if (EFI_ERROR(status)) {
    gSetupHiiHandle = nullptr;
    DebugPrint(DebugLevel::Warn, "setup: running without the driver's strings: %r\n", status);
    return;
  }
  DebugPrint(DebugLevel::Info, "setup: registered the driver's strings as HII handle %p\n", gSetupHiiHandle);
}

void RemoveOwnStrings() {
  if (!gSetupHiiHandle) return;
  if (EFI_HII_DATABASE_PROTOCOL* database = HiiDatabase()) database->RemovePackageList(database, gSetupHiiHandle);
  gSetupHiiHandle = nullptr;
}

void ForceTitleStringIds() {
  if (gTuiTitleStringIds[kTitleLineEntry] != kTitleLineStringId) {
    gTuiTitleStringIds[kTitleLineEntry] = kTitleLineStringId;
  }
  if (gTuiTitleStringIds[kVersionLineEntry] != kVersionLineStringId) {
    gTuiTitleStringIds[kVersionLineEntry] = kVersionLineStringId;
  }
}

EFI_STATUS InstallOne(const EFI_GUID* protocol, void* interface) {
  return gBS->InstallMultipleProtocolInterfaces(&gSetupHandle, protocol, interface, nullptr);
}

void UninstallOne(const EFI_GUID* protocol, void* interface) {
  if (gSetupHandle) gBS->UninstallMultipleProtocolInterfaces(gSetupHandle, protocol, interface, nullptr);
}

// The POST display protocol first; only when it is there does the driver replace the form
// browser and offer the boot-logo status. The driver runs on without them when it is not.
void InstallSetupProtocols() {
  const EFI_STATUS status = InstallOne(&POST_DISPLAY_PROTOCOL_GUID, &gPostDisplayProtocol);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "setup: cannot install the POST display protocol: %r\n", status);
    return;
  }
  FormBrowser2RemoveExisting();
  const EFI_STATUS browser = InstallOne(&EFI_FORM_BROWSER2_PROTOCOL_GUID, &gFormBrowser2);
  const EFI_STATUS bgrt = InstallOne(&BGRT_STATUS_PROTOCOL_GUID, &gBgrtStatusProtocol);
  DebugPrint(DebugLevel::Info,
             "setup: installed the POST display, Form Browser 2 and boot-logo status protocols on handle %p "
             "(%r, %r)\n",
             gSetupHandle, browser, bgrt);
}

void UninstallSetupProtocols() {
  UninstallOne(&BGRT_STATUS_PROTOCOL_GUID, &gBgrtStatusProtocol);
  UninstallOne(&EFI_FORM_BROWSER2_PROTOCOL_GUID, &gFormBrowser2);
  UninstallOne(&POST_DISPLAY_PROTOCOL_GUID, &gPostDisplayProtocol);
  gSetupHandle = nullptr;
  FormBrowser2RestoreExisting();
}

// Everything a failed entry set up goes, in reverse order: after the failure the image is
// unloaded, and no event, protocol or string may still point into it.
EFI_STATUS FailEntry(EFI_STATUS status) {
  DebugPrint(DebugLevel::Error, "setup: the entry failed and was undone: %r\n", status);
  CloseConsoleNotifications();
  UninstallSetupProtocols();
  SetupTeardown(status);
  VarCacheFreeStoredCopy();
  SetupDataFree();
  TuiFreeScreenBuffers();
  RemoveOwnStrings();
  return status;
}

void CloseRefreshEvents() {
  if (!gRefreshEventList) return;
  for (UINT32 i = 0; i < gRefreshEventCount; ++i) {
    REFRESH_EVENT_ENTRY& entry = gRefreshEventList[i];
    if (entry.Event && gBS->CloseEvent(entry.Event) == EFI_SUCCESS) entry.Event = nullptr;
    FreePoolAndClear(&entry.Context);
  }
  FreePoolAndClear(&gRefreshEventList);
  gRefreshEventCount = 0;
}

void ResetConsoleOutput() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST->ConOut;
  if (!out) return;
  out->Reset(out, FALSE);
  out->ClearScreen(out);
  out->EnableCursor(out, FALSE);
}

}  // namespace

EFI_STATUS SetupDriverEntry(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  BindServiceTables(imageHandle, systemTable);
  RegisterOwnStrings(imageHandle);

  EFI_STATUS status = HiiLocateProtocols();
  if (EFI_ERROR(status)) return FailEntry(status);
  status = TuiAllocateScreenBuffers();
  if (EFI_ERROR(status)) return FailEntry(status);
  status = SetupDataRead(imageHandle);
  if (EFI_ERROR(status)) return FailEntry(status);
  status = SetupDataResolveTables();
  if (EFI_ERROR(status)) return FailEntry(status);
  ForceTitleStringIds();
  status = VarCacheLoad(&gVarCache, nullptr);
  if (EFI_ERROR(status)) return FailEntry(status);

  HookInvoke(HOOK_DRIVER_ENTRY, HandleOsIndications);
  gPostStatus = POST_STATUS_ENTRY;
  InstallSetupProtocols();
  status = RegisterConsoleNotifications();
  if (EFI_ERROR(status)) return FailEntry(status);
  return EFI_SUCCESS;
}

EFI_STATUS SetupTeardown(EFI_STATUS status) {
  // The text-mode application and the FORM_CLOSE callbacks of the callback questions end here
  // too, once the driver creates an application and binds pages to form sets.
  CloseRefreshEvents();
  VarCacheFree();
  AppDataFree();
  StringDisplayWidthFreeCache();
  ResetConsoleOutput();
  return status;
}

EFI_STATUS EFIAPI BgrtInvalidateStatus() {
  InvalidateBgrtStatus();
  return EFI_SUCCESS;
}
