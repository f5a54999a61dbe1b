/* The driver inside the volume under test: it only says that the firmware dispatched it. */
#include "probe.h"

u64 __attribute__((ms_abi)) efi_main(void* image, void* systemTable) {
  Say("probe: driver dispatched\n");
  return 0;
}
