// What the setup core needs of the text-mode presentation above it; that layer defines these.
#pragma once

#include "uefi/base.h"

// Frees any old images, allocates the text screen image and its shadow and clears the image.
// EFI_OUT_OF_RESOURCES when either cannot be allocated.
EFI_STATUS TuiAllocateScreenBuffers();
void TuiFreeScreenBuffers();
// Fills the whole graphics screen with black, when a Graphics Output is known.
void GopClearScreen();
// Chooses the console text mode of the current layout (80 x 24 in mode 0 when the console has
// none). The status of the last SetMode.
EFI_STATUS TuiSetConsoleMode();
