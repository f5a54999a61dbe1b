#include "gui/toolkit/ui_scale.h"

float gUiScaleX = 1.0f;
float gUiScaleY = 1.0f;
INT32 gScreenWidth = kDesignScreenWidth;
INT32 gScreenHeight = kDesignScreenHeight;
