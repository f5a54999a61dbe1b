// The front end's clock: milliseconds from the processor's time-stamp counter. The counter's
// rate is measured once, against the boot services' Stall, on first use.
#pragma once

#include "uefi/base.h"

// Time-stamp-counter ticks per second, measured over one millisecond on the first call.
UINT64 TscTicksPerSecond();

// The counter value in milliseconds. The remainder product is kept within 64 bits by shifting
// the remainder and the rate alike until the remainder fits in 34 bits.
UINT64 TimeNowMs(UINT64 counter);
// The time now.
UINT64 TimeNowMs();
