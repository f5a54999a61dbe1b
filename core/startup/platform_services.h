// What the setup core's start-up and POST screen call in the platform services layer above it;
// that layer defines these.
#pragma once

#include "uefi/base.h"

// Rebuilds the table of Key#### hot keys that the POST key watcher compares keys with.
void LoadKeyOptions();
// Marks the boot-logo table as no longer displayed, because the screen changed.
void InvalidateBgrtStatus();
