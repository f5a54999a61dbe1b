// The board's item-control variable "SIBoardItemControl": one byte per board feature that the
// board maker turns on or off. Readers check its size, since any driver can write it.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID BOARD_ITEM_CONTROL_VARIABLE_GUID = {
    0x0024FD50, 0x3BC1, 0x436C, {0xBD, 0xDD, 0x2C, 0x92, 0x51, 0x5C, 0x12, 0x85}};
constexpr const CHAR16* kBoardItemControlName = u"SIBoardItemControl";
constexpr UINTN kBoardItemControlSize = 29;
