// The defaults that the setup core raises hooks with, for a table that has no row for the hook.
// They are the platform's POST behaviour, so the boot and platform services layer defines them;
// the core only names them here.
#pragma once

#include "core/hooks/actions.h"
#include "uefi/base.h"

// HOOK_DRIVER_ENTRY: turns an OsIndications boot-to-setup request into a BootFlow request.
UINTN HandleOsIndications();
// HOOK_POST_PASSWORD: the boot password prompt; TRUE when a password was accepted.
UINTN CheckBootPassword();
// HOOK_POST_KEY_CHECK: the POST key watcher.
void PollPostHotKeys(void* context, UINT64 value);
// HOOK_KEY_TO_ACTION and HOOK_MOUSE_TO_ACTION: the default key and pointer maps.
ACTION_CODE MapKeyToAction(KEY_RECORD* key);
ACTION_CODE MapMouseToAction(POINTER_EVENT* event);
// HOOK_CONTROL_COLORS: the text-mode colours, into those of the fifteen bytes that are given.
EFI_STATUS GetControlColors(UINT8* c1, UINT8* c2, UINT8* c3, UINT8* c4, UINT8* c5, UINT8* c6, UINT8* c7, UINT8* c8,
                            UINT8* c9, UINT8* c10, UINT8* c11, UINT8* c12, UINT8* c13, UINT8* c14, UINT8* c15);
