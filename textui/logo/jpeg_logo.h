// Logos stored as baseline JPEG files (see textui/logo/jpeg_baseline.h for what is decoded).
#pragma once

#include "core/post/logo_decoders.h"  // ConvertJpegToBlt
#include "runtime/bytes.h"
#include "textui/logo/jpeg_baseline.h"
#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// The logo decoder's walk over the segments: the tables are installed in its state. False when
// the file is refused.
bool JpegParseSegments(Bytes jpeg, JPEG_SEGMENTS& segments);

// Decodes the whole file again into output, stride pixels by rows; false when it is refused.
bool JpegDecodeImage(Bytes jpeg, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* output, UINT32 stride, UINT32 rows);
