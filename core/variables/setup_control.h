// Joining the setup core to a running setup: entering the setup UI, the one-time entry signals,
// carrying out the action requests that drivers' Config Access callbacks return, and growing the
// variable cache when a form set brings new variables.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/hii_config_access.h"

// Set while the setup UI runs.
extern bool gInSetup;
// Set by the form-discard requests; the value a callback left is then not stored.
extern bool gFormDiscardRequested;

// Runs the setup UI with gInSetup set and the version strings brought up to date: the front
// end's status, EFI_UNSUPPORTED while the driver has no front end to run.
EFI_STATUS SetupEnterUi();

// Carries out a driver's action request. Always EFI_SUCCESS.
EFI_STATUS BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST request);

constexpr EFI_GUID SETUP_ENTER_SIGNAL = {0x71202EEE, 0x5F53, 0x40D9, {0xAB, 0x3D, 0x9E, 0x0C, 0x26, 0xD9, 0x66, 0x57}};
constexpr UINT32 kUserSetupProgressCode = 0x00000007;  // with the DXE boot-service driver class

// Set by the first SignalSetupEntry of a boot.
extern UINT8 gSetupEntrySignalled;

// Announces, once a boot, that setup or the boot popup starts: the entry signal, the entry
// hook (which asks for the setup password), the signal again and the progress code.
void SignalSetupEntry();

// The page to open again when the page on screen went with a removed form set: its form set and
// FormId. Set by the removal, taken when the form set's variables are read in.
extern UINT8 gReopenPagePending;
extern EFI_HII_HANDLE gReopenPageHandle;
extern UINT16 gReopenPageFormId;

// After a form set with the given HII handle changed: the variables past previousCount are
// read into the cache with their stored values as both defaults, and the form set's pages give
// their questions' defaults; a page hung under the other drivers' page and still without a
// parent is adopted by it.
void VarCacheExtend(EFI_HII_HANDLE handle, UINT32 previousCount);
