// Routes the debug strings that drivers report as status codes to the emulator's debug port.
#pragma once

#include "uefi/base.h"

EFI_STATUS InstallDebugRoute();

// Writes text to the debug port as it stands.
void DebugPortWrite(const char* text);
