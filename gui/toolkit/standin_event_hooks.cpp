#include "gui/toolkit/standin_event_hooks.h"

namespace {

constexpr UINT32 kEventHookSlots = 10;
constexpr UINT32 kNoSlot = 0xFFFFFFFFu;

struct HOOK_ENTRY {
  CEventHook* Hook;
  UINT32 Kind;
  UINT32 Parameter;
};

HOOK_ENTRY gHooks[kEventHookSlots] = {};
bool gRepaintPending = false;
bool gDirtyPending = false;

}  // namespace

UINT32 InputAddEventHook(CEventHook* hook, UINT32 kind, UINT32 parameter) {
  for (UINT32 slot = 0; slot < kEventHookSlots; ++slot) {
    if (gHooks[slot].Hook != nullptr) continue;
    gHooks[slot] = HOOK_ENTRY{hook, kind, parameter};
    return slot;
  }
  return kNoSlot;
}

void InputDispatchEventHooks(UINT32 kind) {
  if (kind == EVENT_HOOK_REPAINT) gRepaintPending = false;
  if (kind == EVENT_HOOK_FLUSH) gDirtyPending = false;
  for (const HOOK_ENTRY& entry : gHooks) {
    if (entry.Hook != nullptr && entry.Kind == kind) entry.Hook->OnEvent(kind, entry.Parameter);
  }
}

void InputSetRepaintPending() { gRepaintPending = true; }
void InputSetDirtyPending() { gDirtyPending = true; }
