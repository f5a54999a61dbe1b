// The input manager's event hooks and wake-up flags, as the render manager uses them.
#pragma once

#include "uefi/base.h"

// Kinds of event hooks that the main loop dispatches once per pass when their flag is set.
enum EVENT_HOOK_KIND : UINT32 {
  EVENT_HOOK_REPAINT = 1,
  EVENT_HOOK_FLUSH = 2,
  EVENT_HOOK_ANIMATION = 3,
};

// An object that the main loop calls for the events of the kinds it registered for.
class CEventHook {
 public:
  virtual void OnEvent(UINT32 kind, UINT32 parameter) = 0;

 protected:
  virtual ~CEventHook() = default;
};

// The slot taken, or 0xFFFFFFFF when every slot is in use.
UINT32 InputAddEventHook(CEventHook* hook, UINT32 kind, UINT32 parameter);
// Calls every hook of the kind, in slot order.
void InputDispatchEventHooks(UINT32 kind);
// The next pass renders (kind 1) or flushes the dirty rectangles (kind 2).
void InputSetRepaintPending();
void InputSetDirtyPending();
