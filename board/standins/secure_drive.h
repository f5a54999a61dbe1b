// A SATA drive with ATA security, with the platform's hard-disk security interface in front of
// it, for the emulator whose stock firmware has neither. The drive keeps digests of its user
// and master passwords over a reset in a board variable; while one is set it starts locked.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID BOARD_SECURE_DRIVE_VARIABLE_GUID = {
    0x5A1E0C3D, 0x7B42, 0x4E19, {0x9C, 0x61, 0x0F, 0x8D, 0x2B, 0x44, 0x71, 0xA3}};
constexpr const CHAR16 kBoardSecureDriveName[] = u"VemoSecureDrive";

EFI_STATUS InstallSecureDrive();
