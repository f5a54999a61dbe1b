#include "core/post/boot_flow.h"

UINT64 gBootFlowEntryCount = 0;
UINT32 gBootFlow = BootFlow::None;
UINT8 gEnterSetupRequest = 0;
UINT32 gAccessLevel = 0;
