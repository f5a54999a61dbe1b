// Handlers that run when setup's settings are saved.
#pragma once

#include "uefi/base.h"

// Handler of HOOK_CHANGES_SAVED: counts the saves in SetUpdateCountVar.
UINTN IncrementUpdateCount();
