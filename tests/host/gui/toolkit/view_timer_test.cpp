// The view timers on the input manager's periodic timer, driven by a clock the test moves:
// intervals, catching up after a late pass, the full tables, stopping and reusing entries.
#include "gui/toolkit/view_timer.h"

#include <gtest/gtest.h>

#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

class CountingClient final : public CTimerClient {
 public:
  void OnTick() override {
    ++Ticks;
    if (Nested) Nested();
  }
  int Ticks = 0;
  void (*Nested)() = nullptr;
};

// The clock in milliseconds; each step lets the input manager run its timers.
struct Clock {
  UINT64 nowMs = 1000;
  CViewTimerService* timers = GetViewTimerService(nowMs);
  void Advance(UINT64 ms) {
    nowMs += ms;
    GetInputManager().RunTimers(nowMs);
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Advance(kViewTimerTickMs);
  }
};

TEST(ViewTimer, CallbackTimersFireEveryIntervalTicks) {
  Clock clock;
  EXPECT_EQ(clock.timers->PeriodicTimerSlot(), 0);
  CountingClient fast;
  CountingClient slow;
  EXPECT_EQ(clock.timers->AddCallbackTimer(&fast, 1), kCallbackTimerHandleBit + 0);
  EXPECT_EQ(clock.timers->AddCallbackTimer(&slow, 5), kCallbackTimerHandleBit + 1);

  clock.Advance(99);
  EXPECT_EQ(fast.Ticks, 0);
  clock.Advance(1);
  EXPECT_EQ(fast.Ticks, 1);
  clock.Ticks(9);
  EXPECT_EQ(fast.Ticks, 10);
  EXPECT_EQ(slow.Ticks, 2);  // every half second

  // A late pass catches up, one tick per interval elapsed.
  clock.Advance(1050);
  EXPECT_EQ(fast.Ticks, 20);
  EXPECT_EQ(slow.Ticks, 4);
}

TEST(ViewTimer, AViewTimerReachesTheOwnerWithItsParameter) {
  std::vector<std::string> log;
  Clock clock;
  CViewElement* screen = MakeScreen();
  RecordingObject* page = RecordingObject::Make(screen, &log, "page");
  RecordingObject* next = RecordingObject::Make(screen, &log, "next");
  const UINT32 handle = clock.timers->AddViewTimer(page->GetView(), 10, 7);
  EXPECT_EQ(handle, 0u);

  clock.Ticks(20);
  EXPECT_EQ(log, (std::vector<std::string>{"page: timer 7", "page: timer 7"}));

  // The page timer follows the shown page.
  clock.timers->SetTimerView(handle, next->GetView());
  clock.Ticks(10);
  EXPECT_EQ(log.back(), "next: timer 7");
  screen->Release();
}

TEST(ViewTimer, FullTablesRefuseAndStoppedEntriesAreReused) {
  Clock clock;
  CountingClient client;
  for (UINT32 i = 0; i < kCallbackTimerEntries; ++i) {
    EXPECT_EQ(clock.timers->AddCallbackTimer(&client, 3), kCallbackTimerHandleBit + i);
  }
  EXPECT_EQ(clock.timers->AddCallbackTimer(&client, 3), kNoTimerHandle);

  clock.timers->StopTimer(kCallbackTimerHandleBit + 17);
  const CViewTimerService::CALLBACK_TIMER& stopped = clock.timers->CallbackTimer(17);
  EXPECT_FALSE(stopped.Active);
  EXPECT_EQ(stopped.Object, &client);
  EXPECT_EQ(stopped.Interval, 3);
  EXPECT_EQ(clock.timers->AddCallbackTimer(&client, 2), kCallbackTimerHandleBit + 17);

  CViewElement* screen = MakeScreen();
  for (UINT32 i = 0; i < kViewTimerEntries; ++i) EXPECT_EQ(clock.timers->AddViewTimer(screen, 10, 0), i);
  EXPECT_EQ(clock.timers->AddViewTimer(screen, 10, 0), kNoTimerHandle);
  clock.timers->StopTimer(5);
  EXPECT_EQ(clock.timers->AddViewTimer(screen, 10, 0), 5u);
  // A stopped callback handle does not touch the view entry of the same index.
  clock.timers->StopTimer(kCallbackTimerHandleBit + 5);
  EXPECT_TRUE(clock.timers->ViewTimer(5).Active);
  screen->Release();
}

// A message box opened from a timer runs a loop of its own, which runs the timers again.
TEST(ViewTimer, ATimerThatRunsANestedLoopIsNotCalledAgainForTheSameInterval) {
  static Clock* clock = nullptr;
  Clock outer;
  clock = &outer;
  static CountingClient client;
  client.Nested = [] {
    if (client.Ticks == 1) clock->Ticks(3);
  };
  outer.timers->AddCallbackTimer(&client, 1);
  outer.Ticks(1);
  EXPECT_EQ(client.Ticks, 4);  // the first tick, then one per tick of the nested loop
  outer.Ticks(1);
  EXPECT_EQ(client.Ticks, 5);
}

}  // namespace
