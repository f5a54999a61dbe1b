// The setup UI that the browser runs: the graphical front end, a layer above the setup core. The
// front end puts its entry points here when the driver starts; until a build of the driver has
// one, entering setup says so and returns.
#pragma once

#include "uefi/base.h"
#include "uefi/system_table.h"

struct SETUP_FRONT_END {
  // Runs a whole setup session on the screen; the front end's status.
  EFI_STATUS (*Start)(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
  // The setup proper within a session; the first entry builds the setup core's tables.
  EFI_STATUS (*EnterGraphicalSetup)();
};

// Null while the driver has no front end.
extern const SETUP_FRONT_END* gSetupFrontEnd;

// Starts the front end for a setup session. EFI_UNSUPPORTED, with a line in the debug log, when
// the driver has none.
EFI_STATUS UiStartFrontEnd(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
// Enters the graphical setup of a running session (the front end's own pages re-enter it too).
// EFI_UNSUPPORTED when the driver has no front end.
EFI_STATUS UiEnterGraphicalSetup();
