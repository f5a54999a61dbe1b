#include "gui/toolkit/standin_input.h"

namespace {
KEY_RECORD gCurrentKey = {};
bool gKeyCodeProtocol = false;
}  // namespace

const KEY_RECORD& InputCurrentKey() { return gCurrentKey; }
bool InputKeyCodeProtocolInUse() { return gKeyCodeProtocol; }
void InputSetCurrentKey(const KEY_RECORD& key, bool keyCodeProtocol) {
  gCurrentKey = key;
  gKeyCodeProtocol = keyCodeProtocol;
}
// No pointer router is in the tree yet, so nothing holds a hover or a capture.
void InputClearHover() {}
void InputReleasePointerCaptures() {}
// No time base is in the tree yet; the view timers start from the clock's origin.
UINT64 InputNowMs() { return 0; }
