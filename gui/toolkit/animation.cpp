#include "gui/toolkit/animation.h"

#include "gui/toolkit/time_base.h"

double EaseLinear(const CAnimation& timing) { return timing.Progress(); }

double EaseOutQuadratic(const CAnimation& timing) {
  const double t = timing.Progress();
  return t * (2 - t);
}

double EaseCubic(const CAnimation& timing) {
  const double t = timing.Progress();
  return t * t * t;
}

// --- Animation ---------------------------------------------------------------------------------

CAnimation::~CAnimation() { GetAnimationTicker().Leave(this); }

void CAnimation::OnStart() {
  if (target_ != nullptr) target_->OnAnimationStart(id_);
}

void CAnimation::OnEnd() {
  if (target_ != nullptr) target_->OnAnimationEnd(id_);
}

void CAnimation::OnProgress() {
  if (target_ != nullptr) target_->OnAnimationStep(id_, easing_(*this));
}

void CAnimation::SetCue(UINT32 index, UINT32 ms) {
  if (index >= kAnimationCueCount) return;
  cues_[index] = ms;
  cueFired_[index] = false;
}

void CAnimation::Begin(UINT64 nowMs) {
  startMs_ = nowMs;
  nowMs_ = nowMs;
  pauseStampMs_ = 0;
  running_ = true;
  for (bool& fired : cueFired_) fired = false;
  OnStart();
}

void CAnimation::ReportProgress(double progress) {
  progress_ = progress;
  OnProgress();
}

void CAnimation::FireCues(UINT64 elapsed) {
  for (UINT32 i = 0; i < kAnimationCueCount; ++i) {
    if (cues_[i] == kNoCue || cueFired_[i] || elapsed < cues_[i]) continue;
    cueFired_[i] = true;
    OnCue(i);
  }
}

bool CAnimation::Tick(UINT64 nowMs) {
  nowMs_ = nowMs;
  if (!running_) {
    if (pauseStampMs_ == 0) pauseStampMs_ = nowMs;
    return false;
  }
  // Time spent stopped does not count toward the run.
  if (pauseStampMs_ != 0) {
    startMs_ += nowMs - pauseStampMs_;
    pauseStampMs_ = 0;
  }
  const UINT64 elapsed = nowMs >= startMs_ ? nowMs - startMs_ : 0;
  FireCues(elapsed);
  if (elapsed < static_cast<UINT64>(delayMs_) + durationMs_) {
    // Before the delay has passed the animation holds at its start.
    const double raw = elapsed <= delayMs_ ? 0.0 : static_cast<double>(elapsed - delayMs_) / durationMs_;
    ReportProgress(reverse_ ? 1.0 - raw : raw);
    return running_;
  }
  // The last step lands exactly on the end of the run: 0 for a reversed one, 1 otherwise.
  ReportProgress(reverse_ ? 0.0 : 1.0);
  OnEnd();
  if (autoReverse_) {
    reverse_ = !reverse_;
    startMs_ = nowMs;
    for (bool& fired : cueFired_) fired = false;
    OnRestart();
  } else if (repeat_) {
    startMs_ = nowMs;
    for (bool& fired : cueFired_) fired = false;
  } else {
    running_ = false;
  }
  return running_;
}

// --- Ticker ------------------------------------------------------------------------------------

CAnimationTicker& GetAnimationTicker() {
  // Never destroyed: animations leave it from their destructors until the very end.
  static CAnimationTicker* ticker = new CAnimationTicker();
  return *ticker;
}

CAnimationTicker::CAnimationTicker() { hookSlot_ = GetInputManager().AddEventHook(this, EVENT_HOOK_ANIMATION, 0); }

INT32 CAnimationTicker::Enter(CAnimation* animation) {
  const INT32 held = animation->TickerSlot();
  if (held >= 0 && static_cast<UINT32>(held) < kAnimationSlots && slots_[held] == animation) return held;
  for (UINT32 slot = 0; slot < kAnimationSlots; ++slot) {
    if (slots_[slot] == nullptr) {
      slots_[slot] = animation;
      return static_cast<INT32>(slot);
    }
  }
  return kNoAnimationSlot;
}

void CAnimationTicker::Leave(CAnimation* animation) {
  const INT32 slot = animation->TickerSlot();
  if (slot >= 0 && static_cast<UINT32>(slot) < kAnimationSlots && slots_[slot] == animation) slots_[slot] = nullptr;
  animation->SetTickerSlot(kNoAnimationSlot);
}

void CAnimationTicker::Wake() {
  if (active_) return;
  active_ = true;
  GetInputManager().RequestAnimationStep();
}

void CAnimationTicker::OnEvent(UINT32, UINT32) {
  const UINT64 now = TimeNowMs();
  for (CAnimation* const& slot : slots_) {
    // Read at the moment: a target may start, stop or destroy animations from its callbacks.
    if (CAnimation* animation = slot) animation->Tick(now);
  }
  // Counted after the walk, so that an animation started from a callback, in a slot the walk
  // had passed, keeps the ticker going.
  bool anyRunning = false;
  for (const CAnimation* animation : slots_) anyRunning |= animation != nullptr && animation->IsRunning();
  active_ = anyRunning;
  if (anyRunning) GetInputManager().RequestAnimationStep();
}

void StartAnimation(CAnimation* animation) {
  CAnimationTicker& ticker = GetAnimationTicker();
  animation->Begin(TimeNowMs());
  animation->SetTickerSlot(ticker.Enter(animation));
  ticker.Wake();
}
