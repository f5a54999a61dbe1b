#include "core/forms/form_browser.h"

#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"

namespace {

EFI_HANDLE gEarlierBrowserHandle = nullptr;
void* gEarlierBrowser = nullptr;

// Showing forms of other drivers needs the setup session, which this driver does not run yet;
// callers treat the refusal like a browser that cannot show the form.
EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL*, EFI_HII_HANDLE*, UINTN, const EFI_GUID*, EFI_FORM_ID,
                           const EFI_SCREEN_DESCRIPTOR*, EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

// Accepted only while a Config Access callback or a configuration routing call runs, and none
// can run before a form is shown.
EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL*, UINTN*, CHAR16*, BOOLEAN, const EFI_GUID*,
                                  const CHAR16*) {
  return EFI_UNSUPPORTED;
}

}  // namespace

EFI_FORM_BROWSER2_PROTOCOL gFormBrowser2 = {SendForm, BrowserCallback};

bool FormBrowser2RemoveExisting() {
  UINTN size = 0;
  EFI_STATUS status = gBS->LocateHandle(ByProtocol, &EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL) return false;
  PoolPtr<EFI_HANDLE> handles(static_cast<EFI_HANDLE*>(PoolAlloc(size)));
  if (!handles) return false;
  status = gBS->LocateHandle(ByProtocol, &EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &size, handles.Get());
  if (EFI_ERROR(status) || size < sizeof(EFI_HANDLE)) return false;
  void* browser = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &browser))) return false;
  const EFI_HANDLE handle = handles.Get()[0];
  status = gBS->UninstallMultipleProtocolInterfaces(handle, &EFI_FORM_BROWSER2_PROTOCOL_GUID, browser, nullptr);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Warn, "setup: the stock Form Browser 2 stays: %r\n", status);
    return false;
  }
  gEarlierBrowserHandle = handle;
  gEarlierBrowser = browser;
  DebugPrint(DebugLevel::Info, "setup: removed the stock Form Browser 2 from handle %p\n", handle);
  return true;
}

void FormBrowser2RestoreExisting() {
  if (!gEarlierBrowser) return;
  EFI_HANDLE handle = gEarlierBrowserHandle;
  gBS->InstallMultipleProtocolInterfaces(&handle, &EFI_FORM_BROWSER2_PROTOCOL_GUID, gEarlierBrowser, nullptr);
  gEarlierBrowserHandle = nullptr;
  gEarlierBrowser = nullptr;
}
