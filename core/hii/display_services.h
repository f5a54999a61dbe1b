// Small display services of the setup core: image scaling, colour escapes in texts, shift-state
// matching of hot keys, and Unicode Collation.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// Bilinear scaling with 8 fractional bits; the last column and row repeat at the edges. The
// reserved byte of the destination pixels is not written.
void ImageScaleBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source, UINTN sourceWidth, UINTN sourceHeight,
                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL* destination, UINTN destinationWidth, UINTN destinationHeight);

// A colour escape at the start of text: ESC "[" up to three numbers separated by ";" and a final
// "m". The position of the "m" (2 for ESC "[m", which sets nothing), 0 when text does not begin
// with such an escape. Only the numbers met are written.
UINTN AnsiEscapeParse(const CHAR16* text, UINT8* first, UINT8* second, UINT8* third);

// Whether a key's shift state satisfies a hot key's: a pattern with both keys of a pair (shift,
// control, alt, logo) asks for either of them.
bool ShiftStateMatches(UINT32 actual, UINT32 pattern);

// Unicode Collation 2, else the older Unicode Collation.
EFI_STATUS LocateUnicodeCollation(void** collation);
