#include "core/variables/setup_control.h"

#include "core/browser/browser_context.h"

bool gInSetup = false;
bool gFormDiscardRequested = false;

// No front end is built into the driver yet, so no form can be shown.
EFI_STATUS SetupEnterUi() {
  FlagScope inSetup(gInSetup);
  return EFI_UNSUPPORTED;
}

// Only the discard requests' own effect on the callback's value is carried out for now: the exit
// dialogs and the page apply and discard come with the front end.
EFI_STATUS BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST request) {
  if (request == EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT || request == EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD) {
    gFormDiscardRequested = true;
  }
  return EFI_SUCCESS;
}
