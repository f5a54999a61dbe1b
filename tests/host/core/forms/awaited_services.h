// Services that the form records call and that other modules of the setup core provide: the
// question layer's value reload and the Config Access callbacks. Until those modules are part of
// the build, a test links these weak stand-ins, which do nothing; the modules' own definitions
// take their place as soon as they exist.
#pragma once

#include "core/forms/callbacks.h"
#include "core/forms/questions.h"

__attribute__((weak)) EFI_STATUS QuestionReloadValue(const SETUP_CONTROL*) { return EFI_UNSUPPORTED; }
__attribute__((weak)) void QuestionSaveOldValue(const SETUP_CONTROL*) {}
__attribute__((weak)) EFI_STATUS QuestionInvokeCallback(const SETUP_CONTROL*, UINT16, UINTN) { return EFI_UNSUPPORTED; }
