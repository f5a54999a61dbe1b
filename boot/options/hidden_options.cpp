// The option lookups that the variable cache's order lists need.
#include "boot/options/boot_options.h"
#include "core/variables/order_save.h"
#include "uefi/load_option.h"

bool BootOptionNumberIsHidden(UINT16 optionNumber) {
  const BOOT_OPTION* option = BootOptionFind(optionNumber);
  return option && BootOptionIsHidden(*option);
}

bool DriverOptionNumberIsHidden(UINT16 optionNumber) {
  const BOOT_OPTION* option = DriverOptionFind(optionNumber);
  return option && BootOptionIsHidden(*option);
}

namespace {

bool IsOff(const BOOT_OPTION* option) {
  return option && !(option->Attributes & LOAD_OPTION_ACTIVE) && !BootOptionIsHidden(*option);
}

}  // namespace

bool BootOptionNumberIsOff(UINT16 optionNumber) { return IsOff(BootOptionFind(optionNumber)); }

bool DriverOptionNumberIsOff(UINT16 optionNumber) { return IsOff(DriverOptionFind(optionNumber)); }
