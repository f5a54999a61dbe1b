// Animations: a timing record that runs from 0 to 1 over its duration, eased, reporting each
// step to a target; and the ticker that advances every started animation once per loop pass.
//
// An animation keeps its ticker slot from its first start until it is destroyed, so starting
// it again never makes it ticked twice in a pass. While it is not running it stays in its slot
// and its pause time is added to its start time when it runs again.
#pragma once

#include "gui/toolkit/input_manager.h"

constexpr UINT32 kAnimationSlots = 400;
constexpr UINT32 kAnimationCueCount = 5;
constexpr UINT32 kNoCue = 0xFFFFFFFFu;
constexpr INT32 kNoAnimationSlot = -1;

class CAnimation;

// Eases the raw progress of the animation it is given.
using EASING_FUNCTION = double (*)(const CAnimation& timing);
double EaseLinear(const CAnimation& timing);
// t (2 - t): fast start, gentle stop.
double EaseOutQuadratic(const CAnimation& timing);
double EaseCubic(const CAnimation& timing);

// Receives the animations it runs; the id tells several apart.
class CAnimationTarget {
 public:
  virtual void OnAnimationStart(UINT32 id) { (void)id; }
  virtual void OnAnimationEnd(UINT32 id) { (void)id; }
  virtual void OnAnimationStep(UINT32 id, double progress) = 0;

 protected:
  virtual ~CAnimationTarget() = default;
};

class CAnimation {
 public:
  CAnimation() = default;
  explicit CAnimation(CAnimationTarget* target, UINT32 id = 0) : target_(target), id_(id) {}
  // Gives up its ticker slot.
  virtual ~CAnimation();
  CAnimation(const CAnimation&) = delete;
  CAnimation& operator=(const CAnimation&) = delete;

  // The timing events; the base forwards start, steps and end to the target.
  virtual void OnStart();
  virtual void OnCue1() {}
  virtual void OnCue2() {}
  virtual void OnCue3() {}
  virtual void OnCue4() {}
  virtual void OnEnd();
  virtual void OnRestart() {}
  virtual void OnProgress();
  // A cue time was reached (once per run).
  virtual void OnCue(UINT32 index) { (void)index; }

  // One step of the ticker at nowMs; false when the animation is not running afterwards.
  bool Tick(UINT64 nowMs);
  // Runs from nowMs: the clock, the running flag and the start event. Use StartAnimation.
  void Begin(UINT64 nowMs);
  void Stop() { running_ = false; }

  bool IsRunning() const { return running_; }
  double Progress() const { return progress_; }
  UINT32 Duration() const { return durationMs_; }
  void SetDuration(UINT32 ms) { durationMs_ = ms; }
  void SetDelay(UINT32 ms) { delayMs_ = ms; }
  void SetRepeat(bool repeat) { repeat_ = repeat; }
  bool IsReversed() const { return reverse_; }
  void SetReverse(bool reverse) { reverse_ = reverse; }
  void SetAutoReverse(bool autoReverse) { autoReverse_ = autoReverse; }
  void SetEasing(EASING_FUNCTION easing) { easing_ = easing; }
  EASING_FUNCTION Easing() const { return easing_; }
  void SetTarget(CAnimationTarget* target) { target_ = target; }
  void SetId(UINT32 id) { id_ = id; }
  UINT32 Id() const { return id_; }
  // Milliseconds after the start of a run; kNoCue clears it.
  void SetCue(UINT32 index, UINT32 ms);
  INT32 TickerSlot() const { return tickerSlot_; }
  void SetTickerSlot(INT32 slot) { tickerSlot_ = slot; }

 private:
  void ReportProgress(double progress);
  void FireCues(UINT64 elapsed);

  UINT64 startMs_ = 0;
  UINT64 nowMs_ = 0;
  UINT64 pauseStampMs_ = 0;  // 0: not paused
  UINT32 durationMs_ = 0;
  bool repeat_ = false;
  UINT32 delayMs_ = 0;
  bool reverse_ = false;
  bool autoReverse_ = false;
  bool running_ = false;
  double progress_ = 0;
  UINT32 cues_[kAnimationCueCount] = {kNoCue, kNoCue, kNoCue, kNoCue, kNoCue};
  bool cueFired_[kAnimationCueCount] = {};
  EASING_FUNCTION easing_ = EaseLinear;
  CAnimationTarget* target_ = nullptr;
  UINT32 id_ = 0;
  INT32 tickerSlot_ = kNoAnimationSlot;
};

// Advances the started animations on the input manager's animation step.
class CAnimationTicker final : public CEventHook {
 public:
  CAnimationTicker(const CAnimationTicker&) = delete;
  CAnimationTicker& operator=(const CAnimationTicker&) = delete;

  void OnEvent(UINT32 kind, UINT32 parameter) override;
  // The animation's slot: the one it holds, else the first free one; kNoAnimationSlot when
  // every slot is taken (it is then not ticked).
  INT32 Enter(CAnimation* animation);
  void Leave(CAnimation* animation);
  // Asks the input manager for a step unless one is coming.
  void Wake();
  bool IsActive() const { return active_; }
  CAnimation* Slot(UINT32 index) const { return slots_[index]; }

 private:
  friend CAnimationTicker& GetAnimationTicker();
  CAnimationTicker();

  bool active_ = false;
  CAnimation* slots_[kAnimationSlots] = {};
  UINT32 hookSlot_ = kNoEventHookSlot;
};

CAnimationTicker& GetAnimationTicker();
// Starts the animation now and has it ticked from the next pass.
void StartAnimation(CAnimation* animation);
