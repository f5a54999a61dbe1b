// Where the control base keeps the layout attributes 340 to 347 among its widget values, and
// how the containers scale them: these arrive unscaled, since their meaning (and so their axis)
// belongs to each container.
#pragma once

#include "uefi/base.h"

enum WIDGET_VALUE_INDEX : UINT32 {
  WIDGET_VALUE_ORIENTATION = 0,   // 340
  WIDGET_VALUE_EXTRA_LENGTH = 1,  // 341
  WIDGET_VALUE_LAYOUT_1 = 2,      // 342: indent, start x or left margin
  WIDGET_VALUE_LAYOUT_2 = 3,      // 343: start offset, start y or top margin
  WIDGET_VALUE_LAYOUT_3 = 4,      // 344: spacing or horizontal gap
  WIDGET_VALUE_LAYOUT_4 = 5,      // 345: row gap or vertical gap
  WIDGET_VALUE_START_OFFSET = 6,  // 346, of the lists
  WIDGET_VALUE_SPACING = 7,       // 347, of the lists
};

// trunc(value x scale), through single precision as the style tables scale.
inline INT32 ScaleWidgetValue(INT32 value, float scale) {
  return static_cast<INT32>(static_cast<float>(value) * scale);
}
