// The platform's HDD security interface: ATA security commands (set, disable, unlock, freeze) of
// the drives it found. Another driver installs it; this driver only looks it up.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID HDD_SECURITY_INTERFACE_GUID = {
    0xF4F63529, 0x281E, 0x4040, {0xA3, 0x13, 0xC1, 0xD6, 0x76, 0x63, 0x84, 0xBE}};
