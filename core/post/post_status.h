// Where the boot is, as the POST display and the boot flow see it.
#pragma once

#include "uefi/base.h"

enum POST_STATUS : UINT64 {
  POST_STATUS_ENTRY = 0,
  POST_STATUS_TEXT_SCREEN = 1,
  POST_STATUS_QUIET_BOOT_SCREEN = 2,
  POST_STATUS_BOOT_OPTIONS_LOADED = 3,
  POST_STATUS_IN_SETUP = 4,
  POST_STATUS_FRONT_END_RUNNING = 5,
  POST_STATUS_BOOT_POPUP_REQUESTED = 6,
  POST_STATUS_BOOTING = 7,
};

extern UINT64 gPostStatus;
