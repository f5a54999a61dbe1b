// Writing every cached variable back when the user saves and leaves setup.
#pragma once

#include "core/variables/setup_prompts.h"
#include "uefi/base.h"

constexpr EFI_GUID SETUP_EXIT_SIGNAL = {0xF7AE935C, 0xE0CF, 0x42C6, {0xA6, 0x34, 0xE9, 0x2D, 0x73, 0xAE, 0xB1, 0x07}};
constexpr EFI_GUID SAVE_COMPLETE_SIGNAL = {
    0xD84BEFF0, 0x159A, 0x4B60, {0x9A, 0xB9, 0xAC, 0x5C, 0x47, 0x4B, 0xD3, 0xB1}};

// Writes every variable of the cache to its store, the rest still when one fails, and
// announces the save. Nothing is written while a no-submit check of the forms fails
// (EFI_ACCESS_DENIED; the check has shown its message). The first failure of a variable whose
// stored value differs from the cached one is returned: the caller tells the user and stays in
// setup, since those edits are not stored.
EFI_STATUS VarCacheSaveAll();

// The save of the user's Save & Exit: asks first when a prompt is given, then runs the forms'
// no-submit checks and those of the page shown, and saves. False when the user declined, a
// check failed (its message was shown) or a variable could not be written (the user is told;
// the rest was written).
BOOLEAN VarCacheSaveAllConfirmed(const SETUP_PROMPT* prompt);
