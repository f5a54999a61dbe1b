#include "core/post/boot_logo.h"

UINT8* gBgrtTable = nullptr;
UINTN gBgrtTableKey = 0;
