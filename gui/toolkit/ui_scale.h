// The screen of the graphical session and its scale against the 1024 x 768 design screen that
// the style tables are written for. The front-end start sets all four once per session.
#pragma once

#include "uefi/base.h"

constexpr INT32 kDesignScreenWidth = 1024;
constexpr INT32 kDesignScreenHeight = 768;

extern float gUiScaleX;  // screen width / 1024
extern float gUiScaleY;  // screen height / 768
extern INT32 gScreenWidth;
extern INT32 gScreenHeight;
