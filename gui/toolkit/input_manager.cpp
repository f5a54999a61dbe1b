#include "gui/toolkit/input_manager.h"

#include "core/hooks/hooks.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/pointer_router.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/time_base.h"
#include "gui/toolkit/view_element.h"
#include "runtime/efi_globals.h"
#include "textui/key_input.h"
#include "uefi/boot_services.h"
#include "uefi/system_table.h"

UINT8 gUiModalExitRequest = 0;

namespace {
// Scan codes that a wheel step stands for.
constexpr UINT16 kWheelUpScanCode = 1;
constexpr UINT16 kWheelDownScanCode = 2;
// A press point that every release lies far from: ending a capture this way is no click.
constexpr INT32 kFarPressPoint = 100;
// Keys read and thrown away after the one dispatched; a source that never runs dry stops here.
constexpr UINT32 kMaxDrainedKeys = 64;
}  // namespace

CInputManager& GetInputManager() {
  // Never destroyed: views and listeners may still unregister while the driver's statics go.
  static CInputManager* manager = new CInputManager();
  return *manager;
}

CInputManager::CInputManager() {
  OpenKeyInput();
  RegisterViewForgetter([](CViewElement* view) {
    GetInputManager().ForEachKeyListener([&](CKeyListener* listener) { listener->ForgetView(view); });
  });
}

void CInputManager::OpenKeyInput() {
  keyCodeInput_ = TuiFindKeyCodeInput();
  if (keyCodeInput_ != nullptr || gST == nullptr || gST->ConsoleInHandle == nullptr) return;
  void* interface = nullptr;
  if (gBS->HandleProtocol(gST->ConsoleInHandle, &EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID, &interface) == EFI_SUCCESS) {
    textInputEx_ = static_cast<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*>(interface);
  }
}

// --- Loops -------------------------------------------------------------------------------------

void CInputManager::RunPaintAndInputSteps() {
  if (repaintPending_) {
    repaintPending_ = false;
    DispatchEventHooks(EVENT_HOOK_REPAINT);
  }
  if (dirtyPending_) {
    dirtyPending_ = false;
    DispatchEventHooks(EVENT_HOOK_FLUSH_DIRTY);
  }
  if (animationPending_) {
    animationPending_ = false;
    DispatchEventHooks(EVENT_HOOK_ANIMATION);
  }
  PollKeys();
  PollPointer();
  RunTimers();
}

void CInputManager::RunMainLoop() {
  exit_ = false;
  do {
    RunPaintAndInputSteps();
    if (mainLoopSteps_.ApplyPageRebuild != nullptr) mainLoopSteps_.ApplyPageRebuild();
    if (mainLoopSteps_.ApplyPackageNotifications != nullptr) mainLoopSteps_.ApplyPackageNotifications();
    GetDirtyObjectList().Flush();
    if (pointerSource_ != nullptr) pointerSource_->OnMainLoopPass();
  } while (!exit_);
}

void CInputManager::RunModalLoop() {
  // A request made before the call asks this level for one pass. It is taken off the shared
  // flag, so that a loop nested in this pass does not end on it.
  const bool presetExit = modalExit_;
  modalExit_ = false;
  ++modalDepth_;
  for (;;) {
    RunPaintAndInputSteps();
    GetDirtyObjectList().Flush();
    if (gUiModalExitRequest == 1) modalExit_ = true;
    if (modalExit_ || presetExit) break;
  }
  --modalDepth_;
  // The request ended this level only; the level that opened it goes on.
  modalExit_ = false;
}

// --- Registration ------------------------------------------------------------------------------

UINT32 CInputManager::AddEventHook(CEventHook* hook, UINT32 kind, UINT32 parameter) {
  for (UINT32 slot = 0; slot < kEventHookSlots; ++slot) {
    if (hooks_[slot].Hook == nullptr) {
      hooks_[slot] = EVENT_HOOK{hook, kind, parameter};
      return slot;
    }
  }
  return kNoEventHookSlot;
}

void CInputManager::RemoveEventHook(UINT32 slot) {
  if (slot < kEventHookSlots) hooks_[slot] = EVENT_HOOK{};
}

void CInputManager::DispatchEventHooks(UINT32 kind) {
  for (const EVENT_HOOK& entry : hooks_) {
    // Copied: the hook may unregister itself or others.
    const EVENT_HOOK hook = entry;
    if (hook.Hook != nullptr && hook.Kind == kind) hook.Hook->OnEvent(kind, hook.Parameter);
  }
}

namespace {
template <typename T, INT32 N>
INT32 TakeFirstFreeSlot(T* (&slots)[N], T* object) {
  for (INT32 slot = 0; slot < N; ++slot) {
    if (slots[slot] == nullptr) {
      slots[slot] = object;
      return slot;
    }
  }
  return -1;
}

template <typename T, INT32 N>
void ClearSlotsOf(T* (&slots)[N], const T* object) {
  for (T*& slot : slots) {
    if (slot == object) slot = nullptr;
  }
}
}  // namespace

INT32 CInputManager::AddKeyListener(CKeyListener* listener) { return TakeFirstFreeSlot(keyListeners_, listener); }
void CInputManager::RemoveKeyListener(CKeyListener* listener) { ClearSlotsOf(keyListeners_, listener); }
INT32 CInputManager::AddPointerListener(CPointerListener* listener) {
  return TakeFirstFreeSlot(pointerListeners_, listener);
}
void CInputManager::RemovePointerListener(CPointerListener* listener) { ClearSlotsOf(pointerListeners_, listener); }

INT32 CInputManager::AddPeriodicTimer(CTimerClient* client, UINT32 intervalMs) {
  return AddPeriodicTimer(client, intervalMs, TimeNowMs());
}

INT32 CInputManager::AddPeriodicTimer(CTimerClient* client, UINT32 intervalMs, UINT64 nowMs) {
  if (intervalMs == 0 || client == nullptr) return -1;
  for (INT32 slot = 0; slot < kPeriodicTimerSlots; ++slot) {
    if (timers_[slot].Client == nullptr) {
      timers_[slot] = PERIODIC_TIMER{client, intervalMs, nowMs};
      return slot;
    }
  }
  return -1;
}

void CInputManager::RemovePeriodicTimer(INT32 slot) {
  if (slot >= 0 && slot < kPeriodicTimerSlots) timers_[slot] = PERIODIC_TIMER{};
}

template <typename Call>
void CInputManager::ForEachKeyListener(Call call) {
  for (CKeyListener* const& slot : keyListeners_) {
    if (CKeyListener* listener = slot) call(listener);
  }
}

template <typename Call>
void CInputManager::ForEachPointerListener(Call call) {
  for (CPointerListener* const& slot : pointerListeners_) {
    if (CPointerListener* listener = slot) call(listener);
  }
}

// --- Keys --------------------------------------------------------------------------------------

bool CInputManager::ReadKeyCodeInput() {
  key_ = KEY_RECORD{};
  if (keyCodeInput_->ReadKey(keyCodeInput_, &key_) != EFI_SUCCESS || TuiIsStateOnlyKey(key_)) return false;
  // One key per pass: what was typed ahead of the pass is dropped.
  for (UINT32 i = 0; i < kMaxDrainedKeys; ++i) {
    KEY_RECORD ahead = {};
    if (keyCodeInput_->ReadKey(keyCodeInput_, &ahead) != EFI_SUCCESS || TuiIsStateOnlyKey(ahead)) break;
  }
  return true;
}

bool CInputManager::ReadTextInputEx() {
  EFI_KEY_DATA raw = {};
  if (textInputEx_->ReadKeyStrokeEx(textInputEx_, &raw) != EFI_SUCCESS) return false;
  key_ = KEY_RECORD{};
  key_.ScanCode = raw.Key.ScanCode;
  key_.UnicodeChar = raw.Key.UnicodeChar;
  key_.ShiftState = raw.KeyState.KeyShiftState;
  key_.ToggleState = raw.KeyState.KeyToggleState;
  return true;
}

void CInputManager::PollKeys() {
  bool read = false;
  if (keyCodeInput_ != nullptr) {
    read = ReadKeyCodeInput();
  } else if (textInputEx_ != nullptr) {
    read = ReadTextInputEx();
  }
  if (read) DispatchKey();
}

void CInputManager::DispatchKey() {
  const KEY_RECORD copy = key_;
  DispatchAction(HookMapKeyToAction(&copy));
}

void CInputManager::DispatchAction(UINT32 action) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->OnKey(action); });
}

// --- Pointer -----------------------------------------------------------------------------------

void CInputManager::DispatchWheel(UINT16 scanCode) {
  key_ = KEY_RECORD{};
  key_.ScanCode = scanCode;
  DispatchKey();
}

void CInputManager::DispatchButtons(const POINTER_STATE& state) {
  const INT32 x = pointerX_;
  const INT32 y = pointerY_;
  const bool wasPrimary = primaryDown_;
  const bool wasSecondary = secondaryDown_;
  const bool wasAux = auxDown_;
  const BUTTON button = state.Primary     ? BUTTON::Primary
                        : state.Secondary ? BUTTON::Secondary
                        : state.Aux       ? BUTTON::Aux
                                          : BUTTON::None;
  primaryDown_ = button == BUTTON::Primary;
  secondaryDown_ = button == BUTTON::Secondary;
  auxDown_ = button == BUTTON::Aux;
  switch (button) {
    case BUTTON::Primary:
      ForEachPointerListener(
          [&](CPointerListener* l) { wasPrimary ? l->OnPointerMove(x, y, 0) : l->OnPrimaryDown(x, y, 0); });
      if (wasSecondary) ForEachPointerListener([&](CPointerListener* l) { l->OnSecondaryUp(x, y, 0); });
      break;
    case BUTTON::Secondary:
      ForEachPointerListener(
          [&](CPointerListener* l) { wasSecondary ? l->OnPointerMove(x, y, 0) : l->OnSecondaryDown(x, y, 0); });
      if (wasPrimary) ForEachPointerListener([&](CPointerListener* l) { l->OnPrimaryUp(x, y, 0); });
      break;
    case BUTTON::Aux:
      // While the aux button is held every change reaches the listeners as an aux event; a
      // primary press that it interrupts is not released.
      ForEachPointerListener([&](CPointerListener* l) { l->OnAuxButton(x, y, 0); });
      if (wasSecondary) ForEachPointerListener([&](CPointerListener* l) { l->OnSecondaryUp(x, y, 0); });
      break;
    case BUTTON::None:
      if (wasPrimary) ForEachPointerListener([&](CPointerListener* l) { l->OnPrimaryUp(x, y, 0); });
      if (wasSecondary) ForEachPointerListener([&](CPointerListener* l) { l->OnSecondaryUp(x, y, 0); });
      ForEachPointerListener([&](CPointerListener* l) { l->OnPointerMove(x, y, 0); });
      break;
  }
  (void)wasAux;
}

void CInputManager::PollPointer() {
  if (pointerSource_ == nullptr) return;
  POINTER_STATE state = {};
  if (pointerSource_->GetState(&state) != EFI_SUCCESS) return;
  // A wheel step scrolls like an arrow key and leaves the pointer where it is.
  if (state.WheelUp) return DispatchWheel(kWheelUpScanCode);
  if (state.WheelDown) return DispatchWheel(kWheelDownScanCode);
  pointerX_ = state.X;
  pointerY_ = state.Y;
  DispatchButtons(state);
  MoveCursorView();
}

// The pointer image follows the pointer; nothing moves before the front end made one.
void CInputManager::MoveCursorView() {
  CViewElement* cursor = GetRenderManager().GetCursorView();
  if (cursor == nullptr) return;
  cursor->SetX(pointerX_);
  cursor->SetY(pointerY_);
}

void CInputManager::ReleasePointerCaptures() {
  CPointerEventRouter& router = GetPointerEventRouter();
  const INT32 pressX = router.PressX();
  const INT32 pressY = router.PressY();
  router.SetPressPoint(kFarPressPoint, kFarPressPoint);
  router.OnPrimaryUp(0, 0, 0);
  for (CPointerListener* const& slot : pointerListeners_) {
    CPointerListener* listener = slot;
    if (listener == nullptr || listener == &router) continue;
    router.SetPressPoint(kFarPressPoint, kFarPressPoint);
    listener->OnPrimaryUp(0, 0, 0);
    RemovePointerListener(listener);
  }
  router.SetPressPoint(pressX, pressY);
}

// --- Timers ------------------------------------------------------------------------------------

void CInputManager::RunTimers() { RunTimers(TimeNowMs()); }

void CInputManager::RunTimers(UINT64 nowMs) {
  for (PERIODIC_TIMER& timer : timers_) {
    if (timer.Client == nullptr || nowMs < timer.LastMs) continue;
    const UINT64 due = (nowMs - timer.LastMs) / timer.IntervalMs;
    if (due == 0) continue;
    CTimerClient* const client = timer.Client;
    timer.LastMs += due * timer.IntervalMs;
    // A call may unregister the client or put another in its slot: stop calling then.
    for (UINT64 call = 0; call < due && timer.Client == client; ++call) client->OnTick();
  }
}

// --- Focus -------------------------------------------------------------------------------------

void CInputManager::RegisterFocusable(CViewElement* view, bool enabled) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->AddView(view, enabled); });
}

void CInputManager::FocusFirst() {
  ForEachKeyListener([](CKeyListener* listener) { listener->FocusFirstEnabled(); });
}

void CInputManager::ClearFocus() {
  ForEachKeyListener([](CKeyListener* listener) { listener->Clear(); });
}

void CInputManager::SetFocus(CViewElement* view) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->SetFocus(view); });
}

void CInputManager::EnsureFocus() {
  ForEachKeyListener([](CKeyListener* listener) { listener->EnsureFocus(); });
}

void CInputManager::NavigateFocus(UINT32 kind, CViewElement** out) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->Navigate(kind, out); });
}

void CInputManager::ReorderFocusRun(std::span<CViewElement* const> views) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->ReorderRun(views); });
}

void CInputManager::InsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->InsertRun(anchor, views); });
}

void CInputManager::RemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  ForEachKeyListener([&](CKeyListener* listener) { listener->RemoveRun(anchor, views); });
}

void CInputManager::ClearHover() {
  ForEachPointerListener([](CPointerListener* listener) { listener->ClearHover(); });
}
