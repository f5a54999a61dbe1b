#include "gui/toolkit/input_manager.h"

#include "gui/toolkit/view_element.h"

namespace {

struct PERIODIC_TIMER {
  CTimerClient* Client;  // null for a free slot
  UINT32 IntervalMs;
  UINT64 LastMs;  // the time the last call stood for
};

CKeyListener* gKeyListeners[kKeyListenerSlots] = {};
PERIODIC_TIMER gPeriodicTimers[kPeriodicTimerSlots] = {};
bool gInputExiting = false;

void ForgetViewInListeners(CViewElement* view) {
  for (CKeyListener* listener : gKeyListeners) {
    if (listener != nullptr) listener->ForgetView(view);
  }
}

template <typename Call>
void ForEachKeyListener(Call call) {
  for (CKeyListener* listener : gKeyListeners) {
    if (listener != nullptr) call(listener);
  }
}

}  // namespace

INT32 InputAddKeyListener(CKeyListener* listener) {
  RegisterViewForgetter(ForgetViewInListeners);
  for (INT32 slot = 0; slot < kKeyListenerSlots; ++slot) {
    if (gKeyListeners[slot] == nullptr) {
      gKeyListeners[slot] = listener;
      return slot;
    }
  }
  return -1;
}

void InputRemoveKeyListener(CKeyListener* listener) {
  for (CKeyListener*& slot : gKeyListeners) {
    if (slot == listener) slot = nullptr;
  }
}

void InputDispatchAction(UINT32 action) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->OnKey(action); });
}

void InputRegisterFocusable(CViewElement* view, bool enabled) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->AddView(view, enabled); });
}

void InputFocusFirst() {
  ForEachKeyListener([](CKeyListener* listener) { listener->FocusFirstEnabled(); });
}

void InputEnsureFocus() {
  ForEachKeyListener([](CKeyListener* listener) { listener->EnsureFocus(); });
}

void InputClearFocus() {
  ForEachKeyListener([](CKeyListener* listener) { listener->Clear(); });
}

void InputSetFocus(CViewElement* view) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->SetFocus(view); });
}

void InputNavigateFocus(UINT32 kind, CViewElement** out) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->Navigate(kind, out); });
}

void InputReorderFocusRun(std::span<CViewElement* const> views) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->ReorderRun(views); });
}

void InputInsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->InsertRun(anchor, views); });
}

void InputRemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->RemoveRun(anchor, views); });
}

bool InputIsExiting() { return gInputExiting; }
void InputSetExiting(bool exiting) { gInputExiting = exiting; }

INT32 InputAddPeriodicTimer(CTimerClient* client, UINT32 intervalMs, UINT64 nowMs) {
  if (intervalMs == 0) return -1;
  for (INT32 slot = 0; slot < kPeriodicTimerSlots; ++slot) {
    if (gPeriodicTimers[slot].Client == nullptr) {
      gPeriodicTimers[slot] = PERIODIC_TIMER{client, intervalMs, nowMs};
      return slot;
    }
  }
  return -1;
}

void InputRemovePeriodicTimer(INT32 slot) {
  if (slot >= 0 && slot < kPeriodicTimerSlots) gPeriodicTimers[slot] = PERIODIC_TIMER{};
}

void InputRunPeriodicTimers(UINT64 nowMs) {
  for (PERIODIC_TIMER& timer : gPeriodicTimers) {
    // The time is advanced before the call: a client that runs a nested loop (a message box
    // from a timer) sees its interval as taken and is not called again for it.
    while (timer.Client != nullptr && nowMs >= timer.LastMs + timer.IntervalMs) {
      timer.LastMs += timer.IntervalMs;
      timer.Client->OnTick();
    }
  }
}
