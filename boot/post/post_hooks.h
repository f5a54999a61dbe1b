// The platform's POST handlers on the hook table: the key and pointer maps, the text-mode
// colours, the OsIndications request, the POST key watcher and the boot password check.
#pragma once

#include "core/hooks/hook_defaults.h"
#include "uefi/base.h"

struct KEY_MAP_ENTRY {
  UINT16 Action;  // an ACTION_CODE
  CHAR16 UnicodeChar;
  UINT16 ScanCode;
  UINT32 ShiftState;
};

// The Key#### option that a hot key chose during POST; kNoKeyOption until one did.
constexpr UINT16 kNoKeyOption = 0xFFFF;
extern UINT16 gPostChosenKeyOption;

// Set once the boot password step has run.
extern UINT8 gBootPasswordChecked;
