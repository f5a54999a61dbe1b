// Boot states that a real board reaches only through its recovery jumper or a capsule update
// across a reset, presented on request: a test sets BoardBootState, and the board hands the
// product a HOB list whose hand-off record carries that boot mode and, once the volume that
// holds it has appeared, a UEFI capsule HOB with the named capsule file.
#pragma once

#include "uefi/base.h"

constexpr UINTN kBoardCapsulePathCapacity = 128;

struct BOARD_BOOT_STATE {
  UINT32 BootMode;
  CHAR16 CapsulePath[kBoardCapsulePathCapacity];  // "fsN:\folder\file", or empty
};
static_assert(sizeof(BOARD_BOOT_STATE) == 260);

constexpr const CHAR16 kBoardBootStateVariable[] = u"BoardBootState";

// EFI_NOT_FOUND when no state was asked for; nothing changes then.
EFI_STATUS InstallBoardBootState();
