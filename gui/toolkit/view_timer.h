// Slow repeating timers for views and widgets, counted in ticks of 100 ms. A view timer calls
// a view's OnTimer (which reaches its owner); a callback timer calls an object's OnTick. One
// periodic timer of the input manager drives them all.
//
// Entries do not count their views or objects. A widget stops its timers in its destructor; a
// view timer whose view dies is stopped with it.
#pragma once

#include "gui/toolkit/input_manager.h"

class CViewElement;

constexpr UINT32 kViewTimerEntries = 64;
constexpr UINT32 kCallbackTimerEntries = 64;
constexpr UINT32 kViewTimerTickMs = 100;
// Set in the handle of a callback timer; the rest is the entry's index.
constexpr UINT32 kCallbackTimerHandleBit = 0x80000000u;
constexpr UINT32 kNoTimerHandle = 0xFFFFFFFFu;

class CViewTimerService final : public CTimerClient {
 public:
  struct VIEW_TIMER {
    bool Active;
    CViewElement* View;
    INT32 Interval;   // ticks
    INT32 Countdown;  // ticks
    INT32 Parameter;  // handed to OnTimer
  };
  struct CALLBACK_TIMER {
    bool Active;
    CTimerClient* Object;
    INT32 Interval;
    INT32 Countdown;
  };

  // The handle (the entry's index), or kNoTimerHandle when all entries are in use.
  UINT32 AddViewTimer(CViewElement* view, INT32 intervalTicks, INT32 parameter);
  // Points a running view timer at another view (the page timer follows the shown page).
  void SetTimerView(UINT32 handle, CViewElement* view);
  // The handle (kCallbackTimerHandleBit + index), or kNoTimerHandle when all are in use.
  UINT32 AddCallbackTimer(CTimerClient* object, INT32 intervalTicks);
  // Leaves the entry's other fields as they are; a later add reuses it.
  void StopTimer(UINT32 handle);
  // One tick: every active entry counts down, and those that reach zero fire and reload.
  void OnTick() override;

  const VIEW_TIMER& ViewTimer(UINT32 index) const { return viewTimers_[index]; }
  const CALLBACK_TIMER& CallbackTimer(UINT32 index) const { return callbackTimers_[index]; }
  INT32 PeriodicTimerSlot() const { return periodicTimerSlot_; }

 private:
  friend CViewTimerService* GetViewTimerService(UINT64 nowMs);
  explicit CViewTimerService(UINT64 nowMs);
  static void ForgetView(CViewElement* view);

  VIEW_TIMER viewTimers_[kViewTimerEntries] = {};
  CALLBACK_TIMER callbackTimers_[kCallbackTimerEntries] = {};
  INT32 periodicTimerSlot_ = -1;
};

// The service, made on first use and hung on the input manager's periodic timers from nowMs.
CViewTimerService* GetViewTimerService(UINT64 nowMs);
