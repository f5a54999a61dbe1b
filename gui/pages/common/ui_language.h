// The language the graphical setup shows its strings in, and the one the session began with
// (restored when the graphical setup is left).
#pragma once

#include "uefi/base.h"

constexpr UINTN kUiLanguageBytes = 20;
extern char gUiLanguage[kUiLanguageBytes];
extern char gUiSessionLanguage[kUiLanguageBytes];
