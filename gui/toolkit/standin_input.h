// Stand-in for the parts of the input manager that the control base and the page tree call
// and that are not in the tree yet: the key being dispatched, hover and pointer captures. The
// real input manager replaces this header at merge.
#pragma once

#include "uefi/base.h"
#include "uefi/platform/key_code_input.h"

// The key being dispatched.
const KEY_RECORD& InputCurrentKey();
// Whether the key came through the firmware maker's key-code protocol (its shift state is valid).
bool InputKeyCodeProtocolInUse();
void InputSetCurrentKey(const KEY_RECORD& key, bool keyCodeProtocol);
// Forgets the control under the pointer.
void InputClearHover();
// Ends every pointer capture without a click.
void InputReleasePointerCaptures();
// Milliseconds of the front end's clock.
UINT64 InputNowMs();
