// Reading keys from the platform's key-code input (uefi/platform/key_code_input.h), which another
// driver installs on the console input handle.
#pragma once

#include "uefi/base.h"
#include "uefi/platform/key_code_input.h"

// The key-code input of the system table's console input handle, looked up anew on every call;
// null when there is none.
KEY_CODE_INPUT_PROTOCOL* TuiFindKeyCodeInput();

// A record that reports only a change of shift or lock state, not a key.
bool TuiIsStateOnlyKey(const KEY_RECORD& key);

// Waits at most 50 ms for a key. EFI_NOT_READY when none came, or only a change of shift or lock
// state. Once a key is taken, the keys typed ahead of it are read and thrown away.
//
// Above TPL_APPLICATION the firmware refuses to wait for events (a box shown from an event
// notification); the wait then becomes a poll of the key input against the same 50 ms timer.
EFI_STATUS TuiReadKey(KEY_RECORD* key);
