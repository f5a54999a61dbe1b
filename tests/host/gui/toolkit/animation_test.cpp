// Animations on the virtual clock, the ticker's slots, and the drag, resize and fling
// trackers driven by the input manager's pointer moves.
#include "gui/toolkit/animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/toolkit/time_base.h"
#include "gui/toolkit/trackers.h"
#include "tests/host/gui/toolkit/view_fixture.h"
#include "tests/platform/platform.h"

namespace {

constexpr UINT64 kNsPerMs = 1000000;

class RecordingTarget final : public CAnimationTarget {
 public:
  std::vector<double> Steps;
  int Starts = 0;
  int Ends = 0;
  void OnAnimationStart(UINT32) override { ++Starts; }
  void OnAnimationEnd(UINT32) override { ++Ends; }
  void OnAnimationStep(UINT32, double progress) override { Steps.push_back(progress); }
};

struct Clock {
  Platform platform;
  Clock() { TscTicksPerSecond(); }
  // Moves the clock by ms and a half, in the product's own milliseconds (the counter runs at
  // 1 GHz, the measured rate is a little off): whole-millisecond readings land on ms or ms + 1.
  void Advance(UINT64 ms) { platform.AdvanceTime(ms * TscTicksPerSecond() / 1000 + TscTicksPerSecond() / 2000); }
  void Tick() { GetAnimationTicker().OnEvent(EVENT_HOOK_ANIMATION, 0); }
};

TEST(Animation, RunsFromZeroToOneAndEndsAtTheFirstTickPastItsDuration) {
  Clock clock;
  RecordingTarget target;
  CAnimation animation(&target);
  animation.SetDuration(400);
  StartAnimation(&animation);
  EXPECT_EQ(target.Starts, 1);
  EXPECT_TRUE(GetInputManager().IsAnimationStepPending());
  clock.Advance(200);
  clock.Tick();
  ASSERT_EQ(target.Steps.size(), 1u);
  EXPECT_NEAR(target.Steps[0], 0.5, 0.003);  // whole milliseconds
  clock.Advance(198);
  clock.Tick();
  EXPECT_EQ(target.Ends, 0);
  clock.Advance(2);
  clock.Tick();
  EXPECT_EQ(target.Steps.back(), 1.0);
  EXPECT_EQ(target.Ends, 1);
  EXPECT_FALSE(animation.IsRunning());
  EXPECT_FALSE(GetAnimationTicker().IsActive());
}

TEST(Animation, AutoReverseRunsBackAndEasingShapesTheSteps) {
  Clock clock;
  RecordingTarget target;
  CAnimation animation(&target);
  animation.SetDuration(100);
  animation.SetAutoReverse(true);
  animation.SetEasing(EaseOutQuadratic);
  StartAnimation(&animation);
  for (int i = 0; i < 8; ++i) {
    clock.Advance(50);
    clock.Tick();
  }
  // Eased t(2 - t): 0.75 at the half, 1 at the end; then the reversed run falls back to 0.
  ASSERT_GE(target.Steps.size(), 6u);
  EXPECT_NEAR(target.Steps[0], 0.75, 0.01);
  EXPECT_EQ(target.Steps[1], 1.0);
  EXPECT_NEAR(target.Steps[2], 0.75, 0.01);
  EXPECT_EQ(target.Steps[3], 0.0);
  EXPECT_EQ(target.Ends, 4);
  EXPECT_TRUE(animation.IsRunning());
  EXPECT_EQ(EaseCubic(animation), 0.0);
}

TEST(Animation, TheTickerHasFourHundredSlotsAndARestartKeepsItsSlot) {
  Clock clock;
  std::vector<std::unique_ptr<CAnimation>> animations;
  RecordingTarget target;
  for (UINT32 i = 0; i <= kAnimationSlots; ++i) {
    animations.push_back(std::make_unique<CAnimation>(&target, i));
    animations.back()->SetDuration(1000);
    StartAnimation(animations.back().get());
  }
  EXPECT_EQ(animations[kAnimationSlots - 1]->TickerSlot(), static_cast<INT32>(kAnimationSlots - 1));
  EXPECT_EQ(animations[kAnimationSlots]->TickerSlot(), kNoAnimationSlot);
  clock.Advance(10);
  clock.Tick();
  EXPECT_EQ(target.Steps.size(), kAnimationSlots);  // the 401st is not ticked

  // Destroying one frees its slot; a finished animation started again keeps its own.
  animations[3].reset();
  EXPECT_EQ(GetAnimationTicker().Slot(3), nullptr);
  StartAnimation(animations[10].get());
  EXPECT_EQ(animations[10]->TickerSlot(), 10);
  target.Steps.clear();
  clock.Tick();
  EXPECT_EQ(target.Steps.size(), kAnimationSlots - 1);
}

// A page 200 pixels down the screen holding one 100 x 50 view at (10, 20).
struct DragScene {
  Clock clock;
  CViewElement* screen = MakeScreen();
  CViewElement* page = MakeView(screen, 0, 200, 1024, 500);
  CViewElement* view = MakeView(page, 10, 20, 100, 50);
  ~DragScene() { screen->Release(); }

  // Puts the pointer at (x, y), as the input manager's last dispatched position.
  void PointerAt(INT32 x, INT32 y) {
    struct Source final : CPointerSource {
      POINTER_STATE State;
      bool Fresh = true;
      EFI_STATUS GetState(POINTER_STATE* state) override {
        if (!Fresh) return EFI_NOT_READY;
        Fresh = false;
        *state = State;
        return EFI_SUCCESS;
      }
    } source;
    source.State = POINTER_STATE{x, y, false, false, false, false, false};
    GetInputManager().SetPointerSource(&source);
    GetInputManager().PollPointer();
    GetInputManager().SetPointerSource(nullptr);
  }
  // Pointer moves 10 ms apart.
  void MoveBy(CPointerListener& tracker, INT32 x, INT32 y, int steps, INT32 dx, INT32 dy) {
    for (int i = 1; i <= steps; ++i) {
      clock.platform.AdvanceTime(10 * kNsPerMs - 100);  // the counter read adds the rest
      tracker.OnPointerMove(x + dx * i, y + dy * i, 0);
    }
  }
};

TEST(Trackers, ADragMovesTheViewWithinItsLimitsOnItsAxis) {
  DragScene scene;
  CDragTracker drag;
  drag.SetTarget(scene.view);
  drag.SetAxis(TRACK_VERTICAL);
  drag.SetLimits(TRACK_LIMITS{kNoTrackLimit, 0, kNoTrackLimit, 100});
  scene.PointerAt(50, 250);
  drag.BeginTracking();
  drag.OnPointerMove(90, 300, 0);
  EXPECT_EQ(scene.view->GetX(), 10);  // vertical only
  EXPECT_EQ(scene.view->GetY(), 70);
  drag.OnPointerMove(90, 500, 0);
  EXPECT_EQ(scene.view->GetY(), 100);
  drag.OnPointerMove(90, 0, 0);
  EXPECT_EQ(scene.view->GetY(), 0);
  drag.EndTracking();
  drag.OnPointerMove(90, 260, 0);
  EXPECT_EQ(scene.view->GetY(), 0);  // no longer active
}

TEST(Trackers, OnlyAFarEnoughDragHasAVelocity) {
  struct Case {
    INT32 dx, dy;
    double vx, vy;
  };
  // Five moves 10 ms apart: 2 px each ends 10 px away (not far enough); 3 px each gives 300 px/s.
  for (const Case& c : {Case{2, 2, 0, 0}, Case{3, 0, 300, 0}, Case{0, -4, 0, -400}}) {
    DragScene scene;
    CDragTracker drag;
    drag.SetTarget(scene.view);
    scene.PointerAt(50, 250);
    drag.BeginTracking();
    scene.MoveBy(drag, 50, 250, 5, c.dx, c.dy);
    drag.EndTracking();
    EXPECT_NEAR(drag.VelocityX(), c.vx, 0.5) << c.dx;
    EXPECT_NEAR(drag.VelocityY(), c.vy, 0.5) << c.dy;
  }
}

TEST(Trackers, AResizeFollowsThePointerWithinItsLimits) {
  DragScene scene;
  CResizeTracker resize;
  resize.SetTarget(scene.view);
  resize.SetLimits(TRACK_LIMITS{60, 30, 150, kNoTrackLimit});
  scene.PointerAt(100, 100);
  resize.BeginTracking();
  resize.OnPointerMove(130, 160, 0);
  EXPECT_EQ(scene.view->GetWidth(), 130);
  EXPECT_EQ(scene.view->GetHeight(), 110);
  resize.OnPointerMove(0, 0, 0);
  EXPECT_EQ(scene.view->GetWidth(), 60);
  EXPECT_EQ(scene.view->GetHeight(), 30);
  resize.EndTracking();
  EXPECT_FALSE(resize.IsActive());
}

TEST(Trackers, AFlingGlidesOnAndSlowsToAStop) {
  DragScene scene;
  CFlingAnimator fling(TRACK_VERTICAL);
  fling.SetTarget(scene.view);
  scene.PointerAt(50, 250);
  fling.BeginTracking();
  // 7 px per 10 ms: 700 px/s, which stops after 0.5 s and 175 px.
  scene.MoveBy(fling.DragTracker(), 50, 250, 5, 0, 7);
  const INT32 released = scene.view->GetY();
  fling.EndTracking();
  EXPECT_EQ(fling.Glide().Duration(), 500u);
  EXPECT_EQ(fling.StopY(), released + 175);
  for (int i = 0; i < 6; ++i) {
    scene.clock.Advance(100);
    scene.clock.Tick();
  }
  EXPECT_EQ(scene.view->GetY(), released + 175);
  EXPECT_FALSE(fling.Glide().IsRunning());

  // A drag that barely moved throws nothing.
  fling.BeginTracking();
  scene.MoveBy(fling.DragTracker(), 50, 250, 5, 0, 1);
  fling.EndTracking();
  EXPECT_FALSE(fling.Glide().IsRunning());
}

TEST(Trackers, AGlideStopsOnTheNearestGridPoint) {
  struct Case {
    INT32 stop, step, velocity, snapped;
  };
  for (const Case& c : {Case{249, 100, 1, 200}, Case{250, 100, 1, 300}, Case{-249, 100, -1, -200},
                        Case{-250, 100, -1, -300}, Case{249, 0, 1, 249}}) {
    EXPECT_EQ(CFlingAnimator::Snapped(c.stop, c.step, c.velocity), c.snapped) << c.stop;
  }
}

}  // namespace
