// The TrueType font that the driver carries inside its image, so that text can be drawn before
// (or without) any font file from the firmware volumes.
#pragma once

#include <stdint.h>

extern const uint8_t gBuiltinFontData[];
extern const uint32_t gBuiltinFontDataSize;
