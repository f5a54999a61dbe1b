// The logo decoders that the logo drawing calls. The text-mode layer above defines them
// (textui/logo), with the shared output rules of textui/logo/logo_output.h.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// Decodes a bitmap into Graphics Output pixels, rows top to bottom. *blt null: a new pool block
// that the caller frees; else the caller's buffer of *bltSize bytes (EFI_BUFFER_TOO_SMALL with
// the needed size in *bltSize). EFI_UNSUPPORTED for a file that is not such a bitmap, holds
// 2^30 pixels or more, or is cut short.
EFI_STATUS ConvertBmpToBlt(const void* bmp, UINTN bmpSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt, UINTN* bltSize,
                           UINTN* height, UINTN* width);

// Decodes a JPEG file into Graphics Output pixels, rows top to bottom, with the buffer rules of
// ConvertBmpToBlt. The decode works on whole 16-pixel units, so the caller's buffer must hold
// the width and height each raised to a multiple of 16. The result is *width x *height pixels
// when the width is not a multiple of 16, else it keeps the padded rows below the image;
// *context (when given) receives the image's width. A frame whose sampling is not decoded comes
// out black. EFI_UNSUPPORTED for a file that cannot be read in full.
EFI_STATUS ConvertJpegToBlt(const void* jpeg, UINTN jpegSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt, UINTN* bltSize,
                            UINTN* height, UINT32* context, UINTN* width);
