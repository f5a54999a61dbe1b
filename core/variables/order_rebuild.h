// Choosing an option for one position of a cached BootOrder or DriverOrder. The lists have
// this shape: enabled options first, then the "Disabled" values, hidden options last; each
// option is in a list once.
#pragma once

#include <span>

#include "uefi/base.h"

using OPTION_IS_HIDDEN = bool (*)(UINT16 optionNumber);

// Puts chosen at position of order, keeping the shape: "Disabled" moves the later enabled
// options forward and goes before the hidden ones; an option chosen for a disabled position
// joins the end of the enabled ones; otherwise the two positions swap.
void OrderListSetEntry(std::span<UINT16> order, UINTN position, UINT16 chosen, UINT16 disabled,
                       OPTION_IS_HIDDEN isHidden);
