#include "gui/pages/board_info/board_info.h"

BOARD_INFO_PROVIDERS gBoardInfo = {nullptr, nullptr, {5, 3, 3}};
