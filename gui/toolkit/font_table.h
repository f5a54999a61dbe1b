// The fonts of a graphical session, loaded from the firmware volumes when it starts and released
// when it ends. A text picks the font whose file it names, else the first.
#pragma once

#include "uefi/base.h"

class SkStreamAsset;
class SkTypeface;

constexpr UINT16 kFontTableSlots = 3;

// One font file: the pool copy of its raw section, and the typeface over a stream of that copy.
struct FONT_RESOURCE {
  EFI_GUID File;
  UINT8* Data;
  SkTypeface* Typeface;
  SkStreamAsset* Stream;
};

extern FONT_RESOURCE* gFontTable;
extern UINT16 gFontCount;
