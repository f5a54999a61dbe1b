// The board's key-code input: the firmware maker's key protocol, answered from the console
// input's Simple Text Input Ex, installed on the system table's console input handle.
#pragma once

#include "uefi/base.h"

EFI_STATUS InstallKeyCodeInput();
