// Stand-in for the parts of the input manager that the control base and the page tree call
// and that are not in the tree yet: the key being dispatched, hover and pointer captures. The
// real input manager replaces this header at merge.
#pragma once

#include <span>

#include "uefi/base.h"
#include "uefi/platform/key_code_input.h"

class CViewElement;

// The key being dispatched.
const KEY_RECORD& InputCurrentKey();
// Whether the key came through the firmware maker's key-code protocol (its shift state is valid).
bool InputKeyCodeProtocolInUse();
void InputSetCurrentKey(const KEY_RECORD& key, bool keyCodeProtocol);
// Forgets the control under the pointer.
void InputClearHover();
// Ends every pointer capture without a click.
void InputReleasePointerCaptures();
// The focus operations of the input manager under the names the control base uses.
void InputRegisterFocusable(CViewElement* view, bool enabled);
void InputEnsureFocus();
void InputClearFocus();
void InputSetFocus(CViewElement* view);
void InputNavigateFocus(UINT32 kind, CViewElement** out);
void InputReorderFocusRun(std::span<CViewElement* const> views);
void InputInsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);
void InputRemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);
void InputDispatchAction(UINT32 action);
// Milliseconds of the front end's clock.
UINT64 InputNowMs();
