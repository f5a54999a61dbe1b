// The board's Console Control: the older text/graphics switch that the stock firmware lacks.
// It keeps the mode that was asked for and the input lock; the console itself is unchanged.
#pragma once

#include "uefi/base.h"

EFI_STATUS InstallConsoleControl();
