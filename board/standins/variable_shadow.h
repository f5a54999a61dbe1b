// The board's answer for the global variables that the emulator's stock boot manager rewrites
// at every boot (BootOrder, Timeout) or locks to its own two languages (PlatformLang and
// PlatformLangCodes). From the moment the board driver starts, every reader and writer of
// these names is served from board variables that the stock boot manager never touches, so the
// user's boot order, timeout and language hold across resets.
#pragma once

#include "uefi/base.h"

EFI_STATUS InstallVariableShadow();

// The languages the board offers, as PlatformLangCodes reads.
extern const char kBoardLanguageCodes[];
