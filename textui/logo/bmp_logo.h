// Logos stored as Windows bitmaps: uncompressed, rows bottom-up, 1, 4 or 8 bits through the
// palette that follows the 40-byte info header, or 24 and 32 bits of blue, green and red.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// Decodes a bitmap into Graphics Output pixels, rows top to bottom. *blt null: a new pool block
// that the caller frees; else the caller's buffer of *bltSize bytes (EFI_BUFFER_TOO_SMALL with
// the needed size in *bltSize). EFI_UNSUPPORTED for a file that is not such a bitmap, holds
// 2^30 pixels or more, or is cut short.
EFI_STATUS ConvertBmpToBlt(const void* bmp, UINTN bmpSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt, UINTN* bltSize,
                           UINTN* height, UINTN* width);
