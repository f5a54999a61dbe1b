// What a submenu of the text-mode pages needs from the boot services above it (boot/), which
// define it: the activation of a control that stands for a boot option, a legacy group, a drive
// or another special entry of the setup data.
#pragma once

#include "core/forms/records.h"

// TRUE when the control was special and its action ran.
BOOLEAN RunSpecialControlAction(const SETUP_CONTROL* control);
