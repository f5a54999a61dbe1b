// The input manager's event hooks and wake-up flags under the names the render manager uses;
// the render manager calls the input manager directly at merge and this header goes.
#pragma once

#include "gui/toolkit/input_manager.h"

constexpr UINT32 EVENT_HOOK_FLUSH = EVENT_HOOK_FLUSH_DIRTY;

inline UINT32 InputAddEventHook(CEventHook* hook, UINT32 kind, UINT32 parameter) {
  return GetInputManager().AddEventHook(hook, kind, parameter);
}
inline void InputDispatchEventHooks(UINT32 kind) { GetInputManager().DispatchEventHooks(kind); }
inline void InputSetRepaintPending() { GetInputManager().RequestRepaintPass(); }
inline void InputSetDirtyPending() { GetInputManager().RequestDirtyFlush(); }
