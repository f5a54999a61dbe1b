// Logos stored as Windows bitmaps: uncompressed, rows bottom-up, 1, 4 or 8 bits through the
// palette that follows the 40-byte info header, or 24 and 32 bits of blue, green and red.
#pragma once

#include "core/post/logo_decoders.h"  // ConvertBmpToBlt
