// The one place where the graphical front end waits: the input manager runs the loop passes
// that paint, animate, read the keyboard and the pointer, run the periodic timers and apply
// deferred work, until an exit flag is set. There is no thread and no sleep.
//
// Others hang on it through small seats: event hooks (repaint, flush of dirty areas, animation
// step), up to five key listeners (each key arrives as an action), up to five pointer listeners
// (press, release, move, wheel) and up to twenty periodic timers. Listeners may register and
// unregister others while a dispatch runs: each slot is read when the walk reaches it.
#pragma once

#include <span>

#include "uefi/base.h"
#include "uefi/platform/key_code_input.h"
#include "uefi/protocol/simple_text_input.h"

class CViewElement;

constexpr INT32 kKeyListenerSlots = 5;
constexpr INT32 kPointerListenerSlots = 5;
constexpr INT32 kPeriodicTimerSlots = 20;
constexpr UINT32 kEventHookSlots = 10;
constexpr UINT32 kNoEventHookSlot = 0xFFFFFFFFu;

enum EVENT_HOOK_KIND : UINT32 {
  EVENT_HOOK_REPAINT = 1,      // render the view tree
  EVENT_HOOK_FLUSH_DIRTY = 2,  // compose the dirty areas and copy them to the screen
  EVENT_HOOK_ANIMATION = 3,    // advance the running animations
};

class CEventHook {
 public:
  virtual void OnEvent(UINT32 kind, UINT32 parameter) = 0;

 protected:
  virtual ~CEventHook() = default;
};

// A key listener; the focus operations do nothing unless the listener keeps a focus order.
class CKeyListener {
 public:
  virtual void OnKey(UINT32 action) = 0;
  virtual void AddView(CViewElement* view, bool enabled) { (void)view, (void)enabled; }
  virtual void FocusFirstEnabled() {}
  virtual void Clear() {}
  virtual void SetFocus(CViewElement* view) { (void)view; }
  // Makes sure an enabled view holds the focus: keeps it, or focuses the first enabled one.
  virtual void EnsureFocus() {}
  // Runs of views in the focus order (the kinds of CFocusList's runs).
  virtual void ReorderRun(std::span<CViewElement* const> views) { (void)views; }
  virtual void InsertRun(CViewElement* anchor, std::span<CViewElement* const> views) { (void)anchor, (void)views; }
  virtual void RemoveRun(CViewElement* anchor, std::span<CViewElement* const> views) { (void)anchor, (void)views; }
  // Answers a focus query (the kinds of CFocusList::Navigate); out stays when none qualifies.
  virtual void Navigate(UINT32 kind, CViewElement** out) { (void)kind, (void)out; }
  // The view is being destroyed: keep no pointer to it.
  virtual void ForgetView(CViewElement* view) { (void)view; }

 protected:
  virtual ~CKeyListener() = default;
};

// Pointer events in screen coordinates; the input manager passes 0 as the button state.
class CPointerListener {
 public:
  virtual void OnPointerMove(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnPrimaryDown(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnPrimaryUp(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnSecondaryDown(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnSecondaryUp(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnAuxButton(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnPointerExtra1(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnPointerExtra2(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  virtual void OnPointerExtra3(INT32 x, INT32 y, UINT32 buttons) { (void)x, (void)y, (void)buttons; }
  // Forget the hovered view without telling it.
  virtual void ClearHover() {}

 protected:
  virtual ~CPointerListener() = default;
};

// A client of a periodic timer.
class CTimerClient {
 public:
  virtual void OnTick() = 0;

 protected:
  virtual ~CTimerClient() = default;
};

// One reading of the pointer: the position in screen pixels and which buttons are down.
struct POINTER_STATE {
  INT32 X;
  INT32 Y;
  bool Primary;
  bool Aux;
  bool Secondary;
  bool WheelUp;
  bool WheelDown;
};

// Where pointer states come from (the front-end start wraps the platform's pointer source).
class CPointerSource {
 public:
  // EFI_SUCCESS with a new state, EFI_NOT_READY when nothing changed, an error without a source.
  virtual EFI_STATUS GetState(POINTER_STATE* state) = 0;
  // Once at the end of every main-loop pass.
  virtual void OnMainLoopPass() {}

 protected:
  virtual ~CPointerSource() = default;
};

// The steps of a main-loop pass that belong to the page code: the rebuild of the Advanced Mode
// frame and the queue of HII package notifications. Unset steps are skipped.
struct MAIN_LOOP_STEPS {
  void (*ApplyPageRebuild)();
  void (*ApplyPackageNotifications)();
};

// Ends the modal loop of every level while it reads 1 (the progress box and the flash utility).
extern UINT8 gUiModalExitRequest;

class CInputManager {
 public:
  CInputManager(const CInputManager&) = delete;
  CInputManager& operator=(const CInputManager&) = delete;

  // Clears the exit flag, then runs passes until one ends with it set.
  void RunMainLoop();
  // Runs passes until one ends with this level's exit flag set. A flag set before the call
  // belongs to this level: it runs one pass and returns. When a nested level returns, the
  // level that called it goes on with its flag clear.
  void RunModalLoop();
  void RequestExit() { exit_ = true; }
  bool IsExiting() const { return exit_; }
  void SetExiting(bool exiting) { exit_ = exiting; }
  void RequestModalExit() { modalExit_ = true; }
  bool IsModalExitRequested() const { return modalExit_; }
  UINT32 ModalDepth() const { return modalDepth_; }

  // Set by the render manager and the animation ticker; each is consumed by the next pass.
  void RequestRepaintPass() { repaintPending_ = true; }
  void RequestDirtyFlush() { dirtyPending_ = true; }
  void RequestAnimationStep() { animationPending_ = true; }
  void CancelAnimationStep() { animationPending_ = false; }
  bool IsAnimationStepPending() const { return animationPending_; }

  // The slot, or kNoEventHookSlot when all are taken (the hook is then not registered).
  UINT32 AddEventHook(CEventHook* hook, UINT32 kind, UINT32 parameter);
  void RemoveEventHook(UINT32 slot);
  // Every hook of the kind, in slot order.
  void DispatchEventHooks(UINT32 kind);

  // The slot taken, or -1 when all are in use. Removing clears every slot holding the object.
  INT32 AddKeyListener(CKeyListener* listener);
  void RemoveKeyListener(CKeyListener* listener);
  INT32 AddPointerListener(CPointerListener* listener);
  void RemovePointerListener(CPointerListener* listener);
  // The slot, or -1 when all are in use or the interval is 0. The first call falls due one
  // interval after now.
  INT32 AddPeriodicTimer(CTimerClient* client, UINT32 intervalMs);
  INT32 AddPeriodicTimer(CTimerClient* client, UINT32 intervalMs, UINT64 nowMs);
  void RemovePeriodicTimer(INT32 slot);

  // The steps of a pass.
  void PollKeys();
  void PollPointer();
  void RunTimers();
  // Each due client is called once per whole interval elapsed up to nowMs, so a late pass
  // catches up. The entry is advanced before the calls: a client that runs a nested loop sees
  // its intervals as taken.
  void RunTimers(UINT64 nowMs);
  // Translates the key record into an action and hands it to every key listener.
  void DispatchKey();
  // Hands an action to every key listener as if a key had been translated into it.
  void DispatchAction(UINT32 action);

  // Ends every pointer capture without a click.
  void ReleasePointerCaptures();

  // The focus operations, forwarded to every key listener.
  void RegisterFocusable(CViewElement* view, bool enabled);
  void FocusFirst();
  void ClearFocus();
  void SetFocus(CViewElement* view);
  void EnsureFocus();
  // Asks every key listener; out stays when none has an answer.
  void NavigateFocus(UINT32 kind, CViewElement** out);
  void ReorderFocusRun(std::span<CViewElement* const> views);
  void InsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);
  void RemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);
  // Every pointer listener forgets its hovered view.
  void ClearHover();

  // The key being dispatched; listeners read it for the scan code, character and shift state.
  const KEY_RECORD& CurrentKey() const { return key_; }
  void SetCurrentKey(const KEY_RECORD& key) { key_ = key; }
  // Keys come from the platform's key-code input (with its physical key), not Simple Text Input Ex.
  bool KeyCodeInputInUse() const { return keyCodeInput_ != nullptr; }
  INT32 PointerX() const { return pointerX_; }
  INT32 PointerY() const { return pointerY_; }
  bool IsPrimaryDown() const { return primaryDown_; }
  // Dialogs forget a held button before they run their own loop.
  void ForgetPrimaryDown() { primaryDown_ = false; }

  void SetPointerSource(CPointerSource* source) { pointerSource_ = source; }
  CPointerSource* GetPointerSource() const { return pointerSource_; }
  void SetMainLoopSteps(const MAIN_LOOP_STEPS& steps) { mainLoopSteps_ = steps; }

 private:
  friend CInputManager& GetInputManager();
  CInputManager();
  void MoveCursorView();

  struct PERIODIC_TIMER {
    CTimerClient* Client;  // null for a free slot
    UINT32 IntervalMs;
    UINT64 LastMs;  // the time the last call stood for
  };
  struct EVENT_HOOK {
    CEventHook* Hook;  // null for a free slot
    UINT32 Kind;
    UINT32 Parameter;
  };
  enum class BUTTON : UINT8 { None, Primary, Secondary, Aux };

  void OpenKeyInput();
  bool ReadKeyCodeInput();
  bool ReadTextInputEx();
  void RunPaintAndInputSteps();
  void DispatchWheel(UINT16 scanCode);
  void DispatchButtons(const POINTER_STATE& state);
  template <typename Call>
  void ForEachPointerListener(Call call);
  template <typename Call>
  void ForEachKeyListener(Call call);

  bool exit_ = false;
  bool modalExit_ = false;
  UINT32 modalDepth_ = 0;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* textInputEx_ = nullptr;
  KEY_CODE_INPUT_PROTOCOL* keyCodeInput_ = nullptr;
  KEY_RECORD key_ = {};
  bool repaintPending_ = false;
  bool dirtyPending_ = false;
  bool animationPending_ = false;
  INT32 pointerX_ = 0;
  INT32 pointerY_ = 0;
  bool primaryDown_ = false;
  bool auxDown_ = false;
  bool secondaryDown_ = false;
  CKeyListener* keyListeners_[kKeyListenerSlots] = {};
  CPointerListener* pointerListeners_[kPointerListenerSlots] = {};
  PERIODIC_TIMER timers_[kPeriodicTimerSlots] = {};
  EVENT_HOOK hooks_[kEventHookSlots] = {};
  CPointerSource* pointerSource_ = nullptr;
  MAIN_LOOP_STEPS mainLoopSteps_ = {};
};

// The one input manager, made on first use.
CInputManager& GetInputManager();
