// Logos stored as baseline JPEG files (see textui/logo/jpeg_baseline.h for what is decoded).
#pragma once

#include "runtime/bytes.h"
#include "textui/logo/jpeg_baseline.h"
#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// Decodes a JPEG file into Graphics Output pixels, rows top to bottom, with the buffer rules of
// ConvertBmpToBlt. The decode works on whole 16-pixel units, so the caller's buffer must hold
// the width and height each raised to a multiple of 16. The result is *width x *height pixels
// when the width is not a multiple of 16, else it keeps the padded rows below the image;
// *context (when given) receives the image's width. A frame whose sampling is not decoded comes
// out black. EFI_UNSUPPORTED for a file that cannot be read in full.
EFI_STATUS ConvertJpegToBlt(const void* jpeg, UINTN jpegSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt, UINTN* bltSize,
                            UINTN* height, UINT32* context, UINTN* width);

// The logo decoder's walk over the segments: the tables are installed in its state. False when
// the file is refused.
bool JpegParseSegments(Bytes jpeg, JPEG_SEGMENTS& segments);

// Decodes the whole file again into output, stride pixels by rows; false when it is refused.
bool JpegDecodeImage(Bytes jpeg, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* output, UINT32 stride, UINT32 rows);
