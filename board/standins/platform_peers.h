// Stand-ins for platform drivers that the emulator's stock firmware lacks and that setup and
// booting talk to: a Legacy BIOS with a BBS table, a storage controller whose driver reports
// that it needs a repair, the secure-boot key service, the TPM driver's setup state and the
// board's register answers.
#pragma once

#include <span>

#include "uefi/base.h"

EFI_STATUS InstallLegacyBios();
EFI_STATUS InstallRepairableController();
EFI_STATUS InstallKeyService();
EFI_STATUS InstallTpmSetup();
EFI_STATUS InstallRegisterAccess();

// SHA-256 (FIPS 180-4) of a list of blocks, for the key service.
void Sha256(std::span<const std::span<const UINT8>> blocks, UINT8 (&digest)[32]);
