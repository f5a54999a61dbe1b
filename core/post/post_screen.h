// The POST screen: its one-time set-up, the text POST screen, and the copy of the graphics
// screen kept while a prompt draws over the logo.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// Set when the password record asks for the quiet-boot logo screen and it is shown.
extern UINT8 gQuietBootActive;

// The POST message area, in text cells, and its cursor.
extern UINTN gPostAreaTop;
extern UINTN gPostAreaLeft;
extern UINTN gPostAreaBottom;
extern UINTN gPostAreaRight;
extern UINTN gPostCursorRow;
extern UINTN gPostCursorColumn;
extern UINT8 gPostAreaDefined;

// The one-time set-up: takes the Console Control interface into gConsoleControl, so that it runs
// once; the password record chooses between the quiet-boot logo screen (drawn by its hook) and
// the text POST screen, whose messages begin with the sign-on line.
void PostScreenInit();
// Draws the text POST screen anew: the small logo at the top-left corner of the centred text
// area, the messages below it.
void PostScreenRedraw();

// A new copy of the whole graphics screen with its size, or null when the quiet-boot screen is
// not shown or there is no Graphics Output.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL* GopSaveScreen(UINTN* width, UINTN* height);
// Puts a copy back (in the mode nearest to its size) and frees it; then, unless the quiet-boot
// screen is shown, draws the text POST screen again.
void GopRestoreScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* screen, UINTN width, UINTN height);
// The screen's resolution; 0 x 0 without Graphics Output. Always EFI_SUCCESS.
EFI_STATUS GopGetResolution(UINTN* width, UINTN* height);
// Sets the mode whose resolution is nearest (the sum of both differences); the later of equals.
void GopSetNearestMode(UINTN width, UINTN height);
