// Global hot keys reaching setup as key data: every entry of gHotKeyTable that a key matches
// runs, whichever front end read the key.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/simple_text_input.h"

// Runs the handler of each table entry whose key (scan code and character) equals the key's and
// whose shift state the key's satisfies, in table order, with no arguments. Always FALSE: the key
// is offered further.
BOOLEAN HotKeyDispatch(const EFI_KEY_DATA* keyData);
