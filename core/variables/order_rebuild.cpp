#include "core/variables/order_rebuild.h"

#include <algorithm>

namespace {

void Disable(std::span<UINT16> order, UINTN position, UINT16 disabled, OPTION_IS_HIDDEN isHidden) {
  UINTN hidden = 0;
  for (UINTN j = position + 1; j < order.size(); ++j) {
    if (isHidden(order[j])) {
      ++hidden;
    } else {
      order[j - 1] = order[j];
    }
  }
  order[order.size() - 1 - hidden] = disabled;
}

void Enable(std::span<UINT16> order, UINT16 chosen, UINT16 disabled) {
  const auto firstDisabled = std::find(order.begin(), order.end(), disabled);
  const auto present = std::find(order.begin(), order.end(), chosen);
  if (present == order.end()) {
    if (firstDisabled != order.end()) *firstDisabled = chosen;
    return;
  }
  if (firstDisabled == order.end() || present > firstDisabled) return;
  std::rotate(present, present + 1, firstDisabled);
}

void Swap(std::span<UINT16> order, UINTN position, UINT16 chosen) {
  const UINT16 previous = order[position];
  order[position] = chosen;
  for (UINTN j = 0; j < order.size(); ++j) {
    if (j != position && order[j] == chosen) {
      order[j] = previous;
      return;
    }
  }
}

}  // namespace

void OrderListSetEntry(std::span<UINT16> order, UINTN position, UINT16 chosen, UINT16 disabled,
                       OPTION_IS_HIDDEN isHidden) {
  if (position >= order.size() || order[position] == chosen) return;
  if (chosen == disabled) {
    Disable(order, position, disabled, isHidden);
  } else if (order[position] == disabled) {
    Enable(order, chosen, disabled);
  } else {
    Swap(order, position, chosen);
  }
}
