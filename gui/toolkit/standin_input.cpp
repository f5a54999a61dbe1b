#include "gui/toolkit/standin_input.h"

#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/time_base.h"

namespace {
bool gKeyCodeProtocol = false;
}  // namespace

const KEY_RECORD& InputCurrentKey() { return GetInputManager().CurrentKey(); }
bool InputKeyCodeProtocolInUse() { return gKeyCodeProtocol; }
void InputSetCurrentKey(const KEY_RECORD& key, bool keyCodeProtocol) {
  GetInputManager().SetCurrentKey(key);
  gKeyCodeProtocol = keyCodeProtocol;
}
void InputClearHover() { GetInputManager().ClearHover(); }
void InputReleasePointerCaptures() { GetInputManager().ReleasePointerCaptures(); }
UINT64 InputNowMs() { return TimeNowMs(); }

void InputRegisterFocusable(CViewElement* view, bool enabled) { GetInputManager().RegisterFocusable(view, enabled); }
void InputEnsureFocus() { GetInputManager().EnsureFocus(); }
void InputClearFocus() { GetInputManager().ClearFocus(); }
void InputSetFocus(CViewElement* view) { GetInputManager().SetFocus(view); }
void InputNavigateFocus(UINT32 kind, CViewElement** out) { GetInputManager().NavigateFocus(kind, out); }
void InputReorderFocusRun(std::span<CViewElement* const> views) { GetInputManager().ReorderFocusRun(views); }
void InputInsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  GetInputManager().InsertFocusRun(anchor, views);
}
void InputRemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  GetInputManager().RemoveFocusRun(anchor, views);
}
void InputDispatchAction(UINT32 action) { GetInputManager().DispatchAction(action); }
