// The front-end globals that text reads, until the front-end start provides them.
#pragma once

#include "uefi/base.h"

class SkStreamAsset;
class SkTypeface;

// One font loaded from the firmware volumes.
struct FONT_RESOURCE {
  EFI_GUID File;
  UINT8* Data;
  SkTypeface* Typeface;
  SkStreamAsset* Stream;
};

inline FONT_RESOURCE* gFontTable = nullptr;
inline UINT16 gFontCount = 0;
inline float gUiScaleX = 1.0f;
inline float gUiScaleY = 1.0f;
