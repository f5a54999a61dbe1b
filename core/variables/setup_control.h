// The setup core joined to a running setup: entering the setup UI and carrying out the action
// requests that drivers' Config Access callbacks return.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/hii_config_access.h"

// Set while the setup UI runs.
extern bool gInSetup;
// Set by the form-discard requests; the value a callback left is then not stored.
extern bool gFormDiscardRequested;

// Runs the setup UI; EFI_UNSUPPORTED while the driver has no front end to run.
EFI_STATUS SetupEnterUi();

// Carries out a driver's action request. Always EFI_SUCCESS.
EFI_STATUS BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST request);
