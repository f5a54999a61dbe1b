// Services that the form records call and that other modules of the setup core provide: the
// question layer's value reload and the Config Access callbacks. Until those modules are part of
// the build, the tests of the form records link these weak stand-ins, which do nothing and which
// no test relies on. Delete this file when the modules land.
#pragma once

#include "core/forms/callbacks.h"
#include "core/forms/questions.h"

__attribute__((weak)) EFI_STATUS QuestionReloadValue(const SETUP_CONTROL*) { return EFI_UNSUPPORTED; }
__attribute__((weak)) void QuestionSaveOldValue(const SETUP_CONTROL*) {}
__attribute__((weak)) EFI_STATUS QuestionInvokeCallback(const SETUP_CONTROL*, UINT16, UINTN) { return EFI_UNSUPPORTED; }
