// The hidden-option lookups that the variable cache's order lists need.
#include "boot/options/boot_options.h"
#include "core/variables/order_save.h"

bool BootOptionNumberIsHidden(UINT16 optionNumber) {
  const BOOT_OPTION* option = BootOptionFind(optionNumber);
  return option && BootOptionIsHidden(*option);
}

bool DriverOptionNumberIsHidden(UINT16 optionNumber) {
  const BOOT_OPTION* option = DriverOptionFind(optionNumber);
  return option && BootOptionIsHidden(*option);
}
