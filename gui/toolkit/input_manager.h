// The input manager's seats for the services that hang on it: up to five key listeners, which
// get every key as an action and serve the focus operations, and up to twenty periodic timers.
// The event loop delivers keys and runs the timers through this.
#pragma once

#include <span>

#include "uefi/base.h"

class CViewElement;

constexpr INT32 kKeyListenerSlots = 5;
constexpr INT32 kPeriodicTimerSlots = 20;

// A key listener; the focus operations do nothing unless the listener keeps a focus order.
class CKeyListener {
 public:
  virtual void OnKey(UINT32 action) = 0;
  virtual void AddView(CViewElement* view, bool enabled) { (void)view, (void)enabled; }
  virtual void FocusFirstEnabled() {}
  // Makes sure an enabled view holds the focus: keeps it, or focuses the first enabled one.
  virtual void EnsureFocus() {}
  virtual void Clear() {}
  virtual void SetFocus(CViewElement* view) { (void)view; }
  // Answers a focus query (the kinds of CFocusList::Navigate); out stays when none qualifies.
  virtual void Navigate(UINT32 kind, CViewElement** out) { (void)kind, (void)out; }
  // Runs of views in the focus order (the kinds of CFocusList's runs).
  virtual void ReorderRun(std::span<CViewElement* const> views) { (void)views; }
  virtual void InsertRun(CViewElement* anchor, std::span<CViewElement* const> views) { (void)anchor, (void)views; }
  virtual void RemoveRun(CViewElement* anchor, std::span<CViewElement* const> views) { (void)anchor, (void)views; }
  // The view is being destroyed: keep no pointer to it.
  virtual void ForgetView(CViewElement* view) { (void)view; }

 protected:
  virtual ~CKeyListener() = default;
};

// A client of a periodic timer.
class CTimerClient {
 public:
  virtual void OnTick() = 0;

 protected:
  virtual ~CTimerClient() = default;
};

// The slot taken, or -1 when all are in use.
INT32 InputAddKeyListener(CKeyListener* listener);
void InputRemoveKeyListener(CKeyListener* listener);
// Every listener gets the action.
void InputDispatchAction(UINT32 action);

// The focus operations, forwarded to every key listener.
void InputRegisterFocusable(CViewElement* view, bool enabled);
void InputFocusFirst();
void InputEnsureFocus();
void InputClearFocus();
void InputSetFocus(CViewElement* view);
void InputNavigateFocus(UINT32 kind, CViewElement** out);
void InputReorderFocusRun(std::span<CViewElement* const> views);
void InputInsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);
void InputRemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);

// The main loop is ending: leaving views need not be told that they lose the focus.
bool InputIsExiting();
void InputSetExiting(bool exiting);

// The slot taken, or -1 when all twenty are in use. The first call falls due one interval
// after nowMs.
INT32 InputAddPeriodicTimer(CTimerClient* client, UINT32 intervalMs, UINT64 nowMs);
void InputRemovePeriodicTimer(INT32 slot);
// Calls each due client once per whole interval elapsed up to nowMs, so a late pass catches up.
void InputRunPeriodicTimers(UINT64 nowMs);
