// The input manager's loop passes on the in-memory platform: keys from the keyboard, pointer
// states from a scripted source, event hooks, periodic timers on the virtual clock, and modal
// loops nested inside callbacks.
#include "gui/toolkit/input_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "board/standins/key_code_input.h"
#include "core/hooks/actions.h"
#include "gui/toolkit/pointer_router.h"
#include "gui/toolkit/time_base.h"
#include "gui/toolkit/trackers.h"
#include "tests/host/gui/toolkit/view_fixture.h"
#include "tests/platform/platform.h"

namespace {

using Log = std::vector<std::string>;

// Pointer states handed out one per read; an empty script reads as "nothing changed".
class ScriptedPointer final : public CPointerSource {
 public:
  std::deque<POINTER_STATE> States;
  int Passes = 0;
  EFI_STATUS GetState(POINTER_STATE* state) override {
    // An empty deque has no front element, so the script has to be checked before it is read.
    if (States.empty()) return EFI_NOT_READY;
    *state = States.front();
    States.pop_front();
    return EFI_SUCCESS;
  }
  // Counted apart from GetState, so a test can tell passes of the main loop from passes of a modal
  // loop, which also read states.
  void OnMainLoopPass() override { ++Passes; }
};

// The five flags run primary, aux, secondary, wheel up, wheel down. Aux comes before secondary, so
// a new helper that fills them in left-middle-right thinking would press the wrong button.
POINTER_STATE At(INT32 x, INT32 y) { return POINTER_STATE{x, y, false, false, false, false, false}; }
POINTER_STATE Primary(INT32 x, INT32 y) { return POINTER_STATE{x, y, true, false, false, false, false}; }
POINTER_STATE Secondary(INT32 x, INT32 y) { return POINTER_STATE{x, y, false, false, true, false, false}; }
POINTER_STATE Aux(INT32 x, INT32 y) { return POINTER_STATE{x, y, false, true, false, false, false}; }
// The position is deliberately far from any other used here: if a wheel state's coordinates leaked
// into the pointer, the checks for 40,50 would fail. Exactly one of the two wheel flags is set.
POINTER_STATE Wheel(bool up) { return POINTER_STATE{999, 999, false, false, false, up, !up}; }

class LoggingPointerListener final : public CPointerListener {
 public:
  explicit LoggingPointerListener(Log* log) : log_(log) {}
  void OnPointerMove(INT32 x, INT32 y, UINT32) override { Record("move", x, y); }
  void OnPrimaryDown(INT32 x, INT32 y, UINT32) override { Record("primary down", x, y); }
  void OnPrimaryUp(INT32 x, INT32 y, UINT32) override { Record("primary up", x, y); }
  void OnSecondaryDown(INT32 x, INT32 y, UINT32) override { Record("secondary down", x, y); }
  void OnSecondaryUp(INT32 x, INT32 y, UINT32) override { Record("secondary up", x, y); }
  void OnAuxButton(INT32 x, INT32 y, UINT32) override { Record("aux", x, y); }

 private:
  void Record(const char* event, INT32 x, INT32 y) {
    // Tests compare this text literally, for example "primary down 10,10", so a change of format
    // has to be made in their expectations too.
    log_->push_back(std::string(event) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  Log* log_;
};

class LoggingKeyListener final : public CKeyListener {
 public:
  std::vector<UINT32> Actions;
  std::function<void(UINT32)> During;
  void OnKey(UINT32 action) override {
    Actions.push_back(action);
    // The action is stored before the callback runs, so a callback that opens a nested loop leaves
    // the entries in true order. The test for an empty function is needed because calling one
    // throws.
    if (During) During(action);
  }
};

class CountingHook final : public CEventHook {
 public:
  std::vector<std::pair<UINT32, UINT32>> Calls;
  std::function<void()> During;
  void OnEvent(UINT32 kind, UINT32 parameter) override {
    // Recording comes first, so During finds the current call already counted in Calls.size(). The
    // "fewer than 3" conditions in the tests depend on that.
    Calls.emplace_back(kind, parameter);
    if (During) During();
  }
};

class CountingClient final : public CTimerClient {
 public:
  int Ticks = 0;
  std::function<void()> During;
  void OnTick() override {
    // Counted before During runs, so a callback can recognise the first tick as Ticks == 1, even
    // when later ticks arrive while it is still running.
    ++Ticks;
    if (During) During();
  }
};

constexpr UINT64 kNsPerMs = 1000000;

// Members are built top down and destroyed bottom up: the platform exists before the manager is
// fetched and outlives everything else here, and the log outlives the listener that writes to it.
// The manager is only referenced, not owned, so the destructor detaches the pointer source and
// listener while they still exist.
struct Loop {
  Platform platform;
  CInputManager& input = GetInputManager();
  ScriptedPointer pointer;
  Log log;
  LoggingPointerListener listener{&log};
  Loop() { input.SetPointerSource(&pointer); }
  ~Loop() {
    input.SetPointerSource(nullptr);
    input.RemovePointerListener(&listener);
  }
  // Runs one modal pass.
  void Pass() {
    // The request is made before the loop starts. The loop still completes one pass before it
    // honours the flag, which makes a call to Pass() exactly one step of a test.
    input.RequestModalExit();
    input.RunModalLoop();
  }
};

TEST(InputManager, ButtonChangesBecomePressReleaseAndMoveEvents) {
  Loop loop;
  loop.input.AddPointerListener(&loop.listener);
  struct Step {
    POINTER_STATE state;
    Log events;
  };
  // The steps form one sequence, since each state is judged against the one before it. Going from
  // secondary to primary at 21,20 reports the new press first and then the old release, with no
  // move; a release with nothing newly pressed, as at 15,12, is followed by a move.
  const Step steps[] = {
      {At(10, 10), {"move 10,10"}},
      {Primary(10, 10), {"primary down 10,10"}},
      {Primary(15, 12), {"move 15,12"}},
      {At(15, 12), {"primary up 15,12", "move 15,12"}},
      {Secondary(20, 20), {"secondary down 20,20"}},
      {Primary(21, 20), {"primary down 21,20", "secondary up 21,20"}},
      {Secondary(22, 20), {"secondary down 22,20", "primary up 22,20"}},
      // Every change while aux is held is an aux event; a primary press it interrupts is not released.
      {Aux(23, 20), {"aux 23,20", "secondary up 23,20"}},
      {Aux(24, 20), {"aux 24,20"}},
      {Primary(25, 20), {"primary down 25,20"}},
      {Aux(26, 20), {"aux 26,20"}},
      {At(27, 20), {"move 27,20"}},
  };
  for (const Step& step : steps) {
    loop.pointer.States.push_back(step.state);
    loop.Pass();
    // The exchange hands over the events and empties the log, so each comparison sees one pass
    // only.
    EXPECT_EQ(std::exchange(loop.log, {}), step.events) << step.state.X;
    EXPECT_EQ(loop.input.PointerX(), step.state.X);
  }
}

TEST(InputManager, AWheelStepIsAnArrowKeyAndLeavesThePointerWhereItIs) {
  Loop loop;
  LoggingKeyListener keys;
  loop.input.AddKeyListener(&keys);
  loop.input.AddPointerListener(&loop.listener);
  loop.pointer.States = {At(40, 50), Wheel(true), Wheel(false)};
  loop.Pass();
  loop.Pass();
  // Read between the two wheel passes, because the next pass makes Down the current key.
  EXPECT_EQ(loop.input.CurrentKey().ScanCode, ScanCode::Up);
  loop.Pass();
  EXPECT_EQ(keys.Actions, (std::vector<UINT32>{ACTION_UP, ACTION_DOWN}));
  EXPECT_EQ(loop.input.PointerX(), 40);
  EXPECT_EQ(loop.input.PointerY(), 50);
  EXPECT_EQ(loop.log, (Log{"move 40,50"}));
  // The fixture's destructor detaches only its own pointer listener, so a local key listener is
  // taken out by hand.
  loop.input.RemoveKeyListener(&keys);
}

TEST(InputManager, KeysAreTranslatedOncePerPassForEveryListenerInSlotOrder) {
  Loop loop;
  LoggingKeyListener first, second;
  std::vector<std::string> order;
  first.During = [&](UINT32) { order.push_back("first"); };
  second.During = [&](UINT32) { order.push_back("second"); };
  EXPECT_EQ(loop.input.AddKeyListener(&first), 0);
  EXPECT_EQ(loop.input.AddKeyListener(&second), 1);
  loop.platform.Keyboard().Press(0, u'\r');
  loop.platform.Keyboard().Press(ScanCode::Down);
  loop.Pass();
  // Two keys are waiting, yet one pass delivers only the first; Down stays queued for the next
  // pass.
  EXPECT_EQ(first.Actions, (std::vector<UINT32>{ACTION_SELECT}));
  EXPECT_EQ(loop.input.CurrentKey().UnicodeChar, u'\r');
  loop.Pass();
  loop.Pass();  // no key left: nothing is dispatched
  EXPECT_EQ(second.Actions, (std::vector<UINT32>{ACTION_SELECT, ACTION_DOWN}));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second"}));
  loop.input.RemoveKeyListener(&first);
  loop.input.RemoveKeyListener(&second);
}

// With the platform's key-code input, keys typed faster than a pass are dropped, and a record
// that only reports a lock change is no key.
TEST(InputManager, TheKeyCodeInputGivesOneKeyPerPassAndDropsTheRest) {
  Platform platform;
  ASSERT_EQ(InstallKeyCodeInput(), EFI_SUCCESS);
  CInputManager& input = GetInputManager();
  ASSERT_TRUE(input.KeyCodeInputInUse());
  LoggingKeyListener keys;
  input.AddKeyListener(&keys);
  platform.Keyboard().Press(ScanCode::Down);
  platform.Keyboard().Press(ScanCode::Up);
  platform.Keyboard().Press(0, u'\r');
  input.PollKeys();
  input.PollKeys();
  EXPECT_EQ(keys.Actions, (std::vector<UINT32>{ACTION_DOWN}));
  // Only Down was delivered, but nothing is left in the keyboard: Up and Enter were consumed and
  // discarded, not kept for a later poll.
  EXPECT_EQ(platform.Keyboard().Pending(), 0u);
  input.RemoveKeyListener(&keys);
}

TEST(InputManager, SeatsAreLimitedAndAFullTableRefuses) {
  Loop loop;
  CountingHook hooks[kEventHookSlots + 1];
  // Kinds alternate 1, 2, 1, 2 and the parameter is the slot number. The flush dispatch below
  // therefore has to reach the odd slots only, each with its own index: slot 3 gets parameter 3,
  // slot 2 gets no call.
  for (UINT32 i = 0; i < kEventHookSlots; ++i) EXPECT_EQ(loop.input.AddEventHook(&hooks[i], 1 + i % 2, i), i);
  EXPECT_EQ(loop.input.AddEventHook(&hooks[kEventHookSlots], 1, 0), kNoEventHookSlot);
  loop.input.DispatchEventHooks(EVENT_HOOK_FLUSH_DIRTY);
  for (UINT32 i = 0; i < kEventHookSlots; ++i) {
    EXPECT_EQ(hooks[i].Calls.size(), i % 2 == 1 ? 1u : 0u);
    if (i % 2 == 1) {
      EXPECT_EQ(hooks[i].Calls[0].second, i);
    }
  }
  EXPECT_TRUE(hooks[kEventHookSlots].Calls.empty());
  for (UINT32 i = 0; i < kEventHookSlots; ++i) loop.input.RemoveEventHook(i);

  CountingClient clients[kPeriodicTimerSlots + 1];
  for (INT32 i = 0; i < kPeriodicTimerSlots; ++i) EXPECT_EQ(loop.input.AddPeriodicTimer(&clients[i], 10, 0), i);
  EXPECT_EQ(loop.input.AddPeriodicTimer(&clients[kPeriodicTimerSlots], 10, 0), -1);
  // Every timer started at 0 with an interval of 10, so time 10 makes each due exactly once. The
  // refused client must stay at 0.
  loop.input.RunTimers(10);
  EXPECT_EQ(clients[kPeriodicTimerSlots - 1].Ticks, 1);
  EXPECT_EQ(clients[kPeriodicTimerSlots].Ticks, 0);
  for (INT32 i = 0; i < kPeriodicTimerSlots; ++i) loop.input.RemovePeriodicTimer(i);
}

TEST(InputManager, TheRepaintFlushAndAnimationHooksRunOncePerRequest) {
  Loop loop;
  CountingHook repaint, flush, animation;
  loop.input.AddEventHook(&repaint, EVENT_HOOK_REPAINT, 0);
  loop.input.AddEventHook(&flush, EVENT_HOOK_FLUSH_DIRTY, 1);
  loop.input.AddEventHook(&animation, EVENT_HOOK_ANIMATION, 0);
  // An animation step that asks for the next one keeps the steps coming, one per pass.
  animation.During = [&] {
    // Calls 1 and 2 ask for another step and call 3 does not, so three of the five passes animate
    // and the last two show that the chain has stopped.
    if (animation.Calls.size() < 3) loop.input.RequestAnimationStep();
  };
  loop.input.RequestRepaintPass();
  loop.input.RequestDirtyFlush();
  loop.input.RequestAnimationStep();
  for (int i = 0; i < 5; ++i) loop.Pass();
  EXPECT_EQ(repaint.Calls.size(), 1u);
  EXPECT_EQ(flush.Calls, (std::vector<std::pair<UINT32, UINT32>>{{EVENT_HOOK_FLUSH_DIRTY, 1}}));
  EXPECT_EQ(animation.Calls.size(), 3u);
}

TEST(InputManager, ALateTimerCatchesUpWholeIntervalsAndKeepsItsPhase) {
  Loop loop;
  CountingClient client;
  // Interval 100, counted from 1000: the first run is due at 1100, so 1099 gives nothing.
  const INT32 slot = loop.input.AddPeriodicTimer(&client, 100, 1000);
  loop.input.RunTimers(1099);
  EXPECT_EQ(client.Ticks, 0);
  // The runs due at 1100, 1200 and 1300 are all made up in this one call.
  loop.input.RunTimers(1350);
  EXPECT_EQ(client.Ticks, 3);
  loop.input.RunTimers(1399);
  EXPECT_EQ(client.Ticks, 3);  // the last run stands at 1300, not 1350
  // Had the late call moved the phase to 1350, the next run would be due at 1450 and this check
  // would fail.
  loop.input.RunTimers(1400);
  EXPECT_EQ(client.Ticks, 4);
  loop.input.RemovePeriodicTimer(slot);
}

// A message box opened from a timer runs its own loop while the clock goes on.
TEST(InputManager, AModalLoopInsideATimerDoesNotRunTheTimerForTheTimeItTook) {
  Loop loop;
  CountingClient client;
  CountingHook clock;
  const UINT32 hookSlot = loop.input.AddEventHook(&clock, EVENT_HOOK_REPAINT, 0);
  int nestedPasses = 0;
  clock.During = [&] {
    // Each pass of the box takes 50 ms; after 5 s it closes.
    loop.platform.AdvanceTime(50 * kNsPerMs);
    if (++nestedPasses == 100) loop.input.RequestModalExit();
    loop.input.RequestRepaintPass();
  };
  client.During = [&] {
    // Only the first tick opens the box. Later ticks come from the box's own passes and return at
    // once, otherwise boxes would nest inside one another.
    if (client.Ticks != 1) return;
    // Starts the chain of repaint hooks. Without it the virtual clock would stand still inside the
    // box and the exit request would never be made.
    loop.input.RequestRepaintPass();
    loop.input.RunModalLoop();
  };
  const INT32 slot = loop.input.AddPeriodicTimer(&client, 100);
  loop.platform.AdvanceTime(100 * kNsPerMs);
  loop.Pass();
  // The box's passes ran the timer once per 100 ms that they took; the outer call made no more.
  EXPECT_EQ(nestedPasses, 100);
  // The box lasts 100 passes of 50 ms, 5000 ms, which is 50 intervals; with the tick that opened
  // it that makes 51. The lower bound leaves room for the tick at the closing edge. An outer call
  // that caught up on the same 5000 ms would add about 50 more.
  EXPECT_GE(client.Ticks, 50);
  EXPECT_LE(client.Ticks, 51);
  loop.input.RemovePeriodicTimer(slot);
  loop.input.RemoveEventHook(hookSlot);
}

TEST(InputManager, EachModalLevelEndsOnItsOwnFlag) {
  Loop loop;
  LoggingKeyListener keys;
  loop.input.AddKeyListener(&keys);
  std::vector<UINT32> depths;
  keys.During = [&](UINT32 action) {
    depths.push_back(loop.input.ModalDepth());
    // The depth condition limits the nested dialog to an Enter read by the outer one.
    if (action == ACTION_SELECT && loop.input.ModalDepth() == 1) {
      // A dialog opened from the outer dialog; Escape closes it.
      loop.input.RunModalLoop();
    } else if (action == ACTION_ESCAPE) {
      loop.input.RequestModalExit();
    }
  };
  // Enter is read at depth 1 and opens the inner dialog, Escape at depth 2 closes it, then Down
  // and the second Escape are read at depth 1.
  loop.platform.Keyboard().Press(0, u'\r');
  loop.platform.Keyboard().Press(ScanCode::Escape);
  loop.platform.Keyboard().Press(ScanCode::Down);
  loop.platform.Keyboard().Press(ScanCode::Escape);
  loop.input.RunModalLoop();
  // The inner Escape closed the inner dialog only: the outer one went on to read Down.
  EXPECT_EQ(keys.Actions, (std::vector<UINT32>{ACTION_SELECT, ACTION_ESCAPE, ACTION_DOWN, ACTION_ESCAPE}));
  EXPECT_EQ(depths, (std::vector<UINT32>{1, 2, 1, 1}));
  EXPECT_EQ(loop.input.ModalDepth(), 0u);
  EXPECT_FALSE(loop.input.IsModalExitRequested());

  // A preset flag gives one pass; the progress box's request ends every pass it is set for.
  loop.platform.Keyboard().Press(ScanCode::Down);
  loop.platform.Keyboard().Press(ScanCode::Down);
  loop.Pass();
  EXPECT_EQ(keys.Actions.size(), 5u);
  gUiModalExitRequest = 1;
  loop.input.RunModalLoop();
  // Reset by hand, as a value left at 1 would cut later modal loops to one pass.
  gUiModalExitRequest = 0;
  EXPECT_EQ(keys.Actions.size(), 6u);
  loop.input.RemoveKeyListener(&keys);
}

TEST(InputManager, TheMainLoopRunsThePageStepsAndEndsOnTheExitFlag) {
  Loop loop;
  // Static, so that the lambdas below can count without capturing anything.
  static int rebuilds = 0;
  static int notifications = 0;
  loop.input.SetMainLoopSteps(MAIN_LOOP_STEPS{[] { ++rebuilds; }, [] { ++notifications; }});
  CountingHook hook;
  loop.input.AddEventHook(&hook, EVENT_HOOK_REPAINT, 0);
  // Calls 1 and 2 request another repaint and call 3 requests the exit, which gives three passes
  // and a count of 3 for each page step.
  hook.During = [&] {
    if (hook.Calls.size() < 3)
      loop.input.RequestRepaintPass();
    else
      loop.input.RequestExit();
  };
  loop.input.SetExiting(true);  // left over from a previous session: cleared on entry
  loop.input.RequestRepaintPass();
  loop.input.RunMainLoop();
  EXPECT_EQ(hook.Calls.size(), 3u);
  EXPECT_EQ(rebuilds, 3);
  EXPECT_EQ(notifications, 3);
  EXPECT_EQ(loop.pointer.Passes, 3);
  // The modal loop leaves page steps and the pointer source's pass alone.
  loop.Pass();
  EXPECT_EQ(rebuilds, 3);
  EXPECT_EQ(loop.pointer.Passes, 3);
  loop.input.SetMainLoopSteps(MAIN_LOOP_STEPS{});
  loop.input.RemoveEventHook(0);
}

TEST(InputManager, ReleasingCapturesEndsPressesWithoutAClick) {
  Loop loop;
  std::vector<std::string> log;
  CViewElement* screen = MakeScreen();
  auto* button = RecordingObject::Make(screen, &log, "button");
  CViewElement* view = button->GetView();
  view->SetWidth(100);
  view->SetHeight(100);
  view->SetHitTestable(true);
  CPointerEventRouter& router = GetPointerEventRouter();
  router.SetHitTestRoot(screen);
  CDragTracker drag;
  drag.SetTarget(view);

  // The press has to reach the view first, so that there is a capture to release; 50,50 lies
  // inside its 100 by 100 area.
  loop.pointer.States = {Primary(50, 50)};
  loop.Pass();
  drag.BeginTracking();
  EXPECT_TRUE(drag.IsActive());
  loop.input.ReleasePointerCaptures();
  EXPECT_EQ(router.GetCapturedView(), nullptr);
  // The tracker left the pointer listeners: moves no longer reach it.
  loop.pointer.States = {Primary(70, 70)};
  loop.Pass();
  EXPECT_EQ(view->GetX(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"button: press 50,50"}));
  // The router lets go of the screen before its reference is released, so it does not keep a root
  // that may be gone.
  router.SetHitTestRoot(nullptr);
  screen->Release();
}

TEST(TimeBase, TheCounterRateIsMeasuredOnceAndMillisecondsNeverOverflow) {
  Platform platform;
  const UINT64 rate = TscTicksPerSecond();
  // The host counter runs at 1 GHz; the reads around the stall cost a little.
  EXPECT_NEAR(static_cast<double>(rate), 1e9, 1e6);
  platform.AdvanceTime(5 * kNsPerMs);
  // Exact equality, unlike the tolerance above: a second measurement would be likely to differ
  // slightly.
  EXPECT_EQ(TscTicksPerSecond(), rate);
  struct Case {
    UINT64 counter;
    UINT64 ms;
  };
  const UINT64 second = rate;
  // Inputs are scaled from the measured rate, not from an assumed 1 GHz. Multiplying the largest
  // counter by 1000 would overflow 64 bits, so its expected value converts whole seconds and the
  // remainder separately: at exactly 1e9 that is 18446744073 s and 709 ms, or 18446744073709 ms.
  for (const Case& c : {Case{0, 0}, Case{second / 2, 500}, Case{second * 3 + second / 4, 3250},
                        Case{~0ull, (~0ull / second) * 1000 + ((~0ull % second) * 1000) / second}}) {
    EXPECT_EQ(TimeNowMs(c.counter), c.ms) << c.counter;
  }
}

}  // namespace
