#include "gui/toolkit/view_timer.h"

#include "gui/toolkit/view_element.h"

namespace {
CViewTimerService* gViewTimerService = nullptr;
}  // namespace

CViewTimerService* GetViewTimerService(UINT64 nowMs) {
  if (gViewTimerService == nullptr) gViewTimerService = new CViewTimerService(nowMs);
  return gViewTimerService;
}

CViewTimerService::CViewTimerService(UINT64 nowMs) {
  periodicTimerSlot_ = GetInputManager().AddPeriodicTimer(this, kViewTimerTickMs, nowMs);
  RegisterViewForgetter(ForgetView);
}

void CViewTimerService::ForgetView(CViewElement* view) {
  if (gViewTimerService == nullptr) return;
  for (VIEW_TIMER& timer : gViewTimerService->viewTimers_) {
    if (timer.View == view) {
      timer.Active = false;
      timer.View = nullptr;
    }
  }
}

UINT32 CViewTimerService::AddViewTimer(CViewElement* view, INT32 intervalTicks, INT32 parameter) {
  for (UINT32 index = 0; index < kViewTimerEntries; ++index) {
    VIEW_TIMER& timer = viewTimers_[index];
    if (timer.Active) continue;
    timer = VIEW_TIMER{true, view, intervalTicks, intervalTicks, parameter};
    return index;
  }
  return kNoTimerHandle;
}

void CViewTimerService::SetTimerView(UINT32 handle, CViewElement* view) {
  if (handle < kViewTimerEntries) viewTimers_[handle].View = view;
}

UINT32 CViewTimerService::AddCallbackTimer(CTimerClient* object, INT32 intervalTicks) {
  for (UINT32 index = 0; index < kCallbackTimerEntries; ++index) {
    CALLBACK_TIMER& timer = callbackTimers_[index];
    if (timer.Active) continue;
    timer = CALLBACK_TIMER{true, object, intervalTicks, intervalTicks};
    return kCallbackTimerHandleBit + index;
  }
  return kNoTimerHandle;
}

void CViewTimerService::StopTimer(UINT32 handle) {
  if (handle == kNoTimerHandle) return;
  const UINT32 index = handle & ~kCallbackTimerHandleBit;
  if ((handle & kCallbackTimerHandleBit) != 0) {
    if (index < kCallbackTimerEntries) callbackTimers_[index].Active = false;
  } else if (index < kViewTimerEntries) {
    viewTimers_[index].Active = false;
  }
}

void CViewTimerService::OnTick() {
  for (VIEW_TIMER& timer : viewTimers_) {
    if (!timer.Active || --timer.Countdown > 0) continue;
    timer.Countdown = timer.Interval;
    if (timer.View != nullptr) timer.View->OnTimer(timer.Parameter);
  }
  for (CALLBACK_TIMER& timer : callbackTimers_) {
    if (!timer.Active || --timer.Countdown > 0) continue;
    timer.Countdown = timer.Interval;
    timer.Object->OnTick();
  }
}
