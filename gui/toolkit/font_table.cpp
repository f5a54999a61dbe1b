#include "gui/toolkit/font_table.h"

FONT_RESOURCE* gFontTable = nullptr;
UINT16 gFontCount = 0;
