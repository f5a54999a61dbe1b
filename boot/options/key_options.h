// Key#### hot keys: key combinations bound to Boot#### options, read into a table that the POST
// key watcher compares every key press with. LoadKeyOptions (declared for the start-up code in
// core/startup/platform_services.h) rebuilds the table from every Key#### variable.
#pragma once

#include "uefi/base.h"

struct KEY_OPTION_ENTRY {
  UINT16 ScanCode;     // the OR of the scan codes of the option's keys
  UINT16 UnicodeChar;  // the OR of their characters
  UINT32 ShiftState;   // EFI_SHIFT_STATE_VALID with the modifiers the option asks for
  UINT16 BootOption;
  UINT32 BootOptionCrc;
};

extern KEY_OPTION_ENTRY* gKeyOptionTable;
extern UINTN gKeyOptionCount;

// Adds the entry of one Key#### variable, when it is well formed and its Boot#### still has
// the CRC it names.
void LoadKeyOption(const CHAR16* variableName);
// Empties the table.
void ResetKeyOptions();
// Gives back the table's unused room.
void ShrinkKeyOptions();
