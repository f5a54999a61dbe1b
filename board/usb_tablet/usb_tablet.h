// The board's pointer source: an absolute USB tablet (HID, with a wheel) read by interrupt
// transfers, offered to the front end as its pointer source protocol. Tablets that appear
// after start-up (when the controllers are connected) are taken up as they come.
#pragma once

#include "uefi/base.h"

EFI_STATUS InstallUsbTablet();
