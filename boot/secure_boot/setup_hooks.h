// Handlers that run when setup starts, ends and saves, and when its defaults are loaded.
#pragma once

#include "uefi/base.h"

// Handler of HOOK_CHANGES_SAVED: counts the saves in SetUpdateCountVar.
UINTN IncrementUpdateCount();

constexpr EFI_GUID SETUP_VARIABLE_GUID = {0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};

// Handler of HOOK_SETUP_UI_START: when setup ends, the cached Setup gets the CSM mode that
// secure boot allows (or the user's override) before it is saved.
UINTN ApplyCsmDefaults();

// Outside this driver: the TPM driver's setup state, a record of which bytes 3 to 24 are copied
// into Setup.
constexpr EFI_GUID TPM_SETUP_PROTOCOL_GUID = {
    0xBB6CBEFF, 0xE072, 0x40D2, {0xA6, 0xEB, 0xBA, 0xB7, 0x5B, 0xDE, 0x87, 0xE7}};
struct TPM_SETUP_PROTOCOL {
  UINT8 State[32];
};
constexpr EFI_GUID PCR_BITMAP_VARIABLE_GUID = {
    0x70FFF0FF, 0xA543, 0x45B9, {0x8B, 0xE3, 0x1B, 0xDB, 0x90, 0x41, 0x20, 0x80}};

// Handler of HOOK_DEFAULTS_LOADED: the TPM items of the cached Setup from the TPM's state and
// its PCR banks.
UINTN SetTpmPcrBitmap();
