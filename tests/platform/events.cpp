/*
 * Runs UEFI events, timers and task priority levels against a clock that moves only when a test or
 * a service moves it. Signalling puts a notify function in the queue of its TPL, and a dispatch
 * pass then runs whatever lies above the current TPL. Timers and scheduled actions are taken one
 * at a time: the earliest one due sets the clock, then is signalled or run before the next is
 * looked for. Notify functions may call back into these services, so the shared maps and queues
 * must be consistent before one is called.
 */
#include "tests/platform/events.h"

#include <inttypes.h>

#include <algorithm>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

// Event values are never dereferenced by their users; ours point nowhere, so a stray
// dereference faults at once and a closed event can be told from one never created.
constexpr UINTN kEventValueBase = 0x00E7E00000000000ull;
// nextEvent_ starts at 1, so the first event is 0x00E7E00000000010 and the second
// 0x00E7E00000000020. A closed event's value does not come back for a new one.
constexpr UINTN kEventValueStep = 0x10;

// The timer tick of this platform: a periodic or relative timer of 0 fires once per tick.
constexpr UINT64 kTimerTick = VirtualTime::Milliseconds(10);
constexpr UINT64 kNanosecondsPer100ns = 100;
constexpr UINT64 kDefaultWaitLimit = VirtualTime::Seconds(3600);

constexpr UINT32 kKnownEventTypes = EVT_TIMER | EVT_RUNTIME | EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL |
                                    EVT_SIGNAL_EXIT_BOOT_SERVICES | EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE;

bool IsNotifyType(UINT32 type) { return (type & (EVT_NOTIFY_SIGNAL | EVT_NOTIFY_WAIT)) != 0; }

}  // namespace

PlatformEvents::PlatformEvents() : waitLimit_(kDefaultWaitLimit) {}

void PlatformEvents::RequireTplAtMost(EFI_TPL highest, const char* service) const {
  if (tpl_ > highest)
    PlatformFail("%s called at TPL %" PRIu64 "; the standard allows it up to TPL %" PRIu64, service,
                 static_cast<UINT64>(tpl_), static_cast<UINT64>(highest));
}

// Ends the test when the event is not a live one; closed_ only decides the wording. Nothing is
// returned after the last PlatformFail, so this relies on it not returning.
PlatformEvents::EVENT_RECORD& PlatformEvents::Record(EFI_EVENT event, const char* service) {
  const auto found = events_.find(event);
  if (found != events_.end()) return found->second;
  if (closed_.count(event)) PlatformFail("%s(%p): the event was closed", service, event);
  PlatformFail("%s(%p): not an event", service, event);
}

EFI_TPL PlatformEvents::RaiseTpl(EFI_TPL newTpl) {
  if (newTpl > TPL_HIGH_LEVEL) PlatformFail("RaiseTPL(%" PRIu64 "): above TPL_HIGH_LEVEL", static_cast<UINT64>(newTpl));
  if (newTpl < tpl_)
    PlatformFail("RaiseTPL(%" PRIu64 ") below the current TPL %" PRIu64, static_cast<UINT64>(newTpl),
                 static_cast<UINT64>(tpl_));
  const EFI_TPL old = tpl_;
  tpl_ = newTpl;
  return old;
}

void PlatformEvents::RestoreTpl(EFI_TPL oldTpl) {
  if (oldTpl > tpl_)
    PlatformFail("RestoreTPL(%" PRIu64 ") above the current TPL %" PRIu64, static_cast<UINT64>(oldTpl),
                 static_cast<UINT64>(tpl_));
  if (oldTpl < TPL_HIGH_LEVEL) {
    // Interrupts come back on: the timers that fell due meanwhile fire now.
    const EFI_TPL current = tpl_;
    // At TPL_HIGH_LEVEL (31) RunNextDue skips timers, so the TPL is held at 30 at most while they
    // fire. Coming from 31, their notify functions are only queued here, and DispatchAbove below
    // runs them in TPL order.
    tpl_ = std::min<EFI_TPL>(current, TPL_HIGH_LEVEL - 1);
    FireDueTimers();
    tpl_ = current;
  }
  DispatchAbove(oldTpl);
  tpl_ = oldTpl;
}

void PlatformEvents::Queue(EFI_EVENT event) {
  EVENT_RECORD& record = events_.at(event);
  // An event sits in its queue at most once. CloseEvent depends on that, because it removes a
  // single entry.
  if (record.Queued) return;
  record.Queued = true;
  queued_[record.NotifyTpl].push_back(event);
}

// Runs the queued notify functions above `tpl`, highest TPL first and in signal order within
// a TPL, each at its own TPL.
void PlatformEvents::DispatchAbove(EFI_TPL tpl) {
  const EFI_TPL entry = tpl_;
  for (;;) {
    // The search starts from the top after each call, because a notify function may have queued
    // something higher. One that runs at 16 and signals an event of TPL 8 leaves it queued, since
    // the nested pass looks only above 16; this loop picks it up later if tpl is below 8.
    EFI_TPL level = TPL_HIGH_LEVEL;
    while (level > tpl && queued_[level].empty()) --level;
    if (level <= tpl) break;
    const EFI_EVENT event = queued_[level].front();
    queued_[level].pop_front();
    EVENT_RECORD& record = events_.at(event);
    // Queued and the signal count are reset before the call, so an event signalled again from its
    // own notify function is queued once more instead of being lost.
    record.Queued = false;
    // A signal-type event is consumed by its notification; a wait-type one stays signalled.
    if (record.Type & EVT_NOTIFY_SIGNAL) record.SignalCount = 0;
    tpl_ = level;
    // Copied out first, because the notify function may close its own event and so destroy the
    // record.
    const EFI_EVENT_NOTIFY notify = record.Notify;
    void* const context = record.Context;
    notify(event, context);
    if (tpl_ != level)
      PlatformFail("the notify function of event %p returned at TPL %" PRIu64 "; it was called at TPL %" PRIu64, event,
                   static_cast<UINT64>(tpl_), static_cast<UINT64>(level));
  }
  // The TPL does not end below its entry value: RestoreTpl going from 16 to 4 gets 16 back and
  // lowers it itself.
  tpl_ = std::max(entry, tpl);
}

EFI_STATUS PlatformEvents::CreateEvent(UINT32 type, EFI_TPL notifyTpl, EFI_EVENT_NOTIFY notify, const void* context,
                                       const EFI_GUID* group, EFI_EVENT* event) {
  RequireTplAtMost(TPL_NOTIFY, group ? "CreateEventEx" : "CreateEvent");
  if (!event) return EFI_INVALID_PARAMETER;
  if (type & ~kKnownEventTypes) return EFI_INVALID_PARAMETER;
  if ((type & EVT_NOTIFY_SIGNAL) && (type & EVT_NOTIFY_WAIT)) return EFI_INVALID_PARAMETER;
  if (IsNotifyType(type) && (!notify || notifyTpl <= TPL_APPLICATION || notifyTpl >= TPL_HIGH_LEVEL))
    return EFI_INVALID_PARAMETER;

  EFI_GUID typeGroup{};
  bool inGroup = false;
  if (type == EVT_SIGNAL_EXIT_BOOT_SERVICES || type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE) {
    // With a group GUID the caller must use the plain signal type.
    if (group) return EFI_INVALID_PARAMETER;
    typeGroup = type == EVT_SIGNAL_EXIT_BOOT_SERVICES ? kExitBootServicesGroup : kVirtualAddressChangeGroup;
    inGroup = true;
  }
  if (group) {
    typeGroup = *group;
    inGroup = true;
  }
  if (!Platform::Current().Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;

  const EFI_EVENT handle = reinterpret_cast<EFI_EVENT>(kEventValueBase + kEventValueStep * nextEvent_++);
  events_[handle] = EVENT_RECORD{type,
                                 notifyTpl,
                                 IsNotifyType(type) ? notify : nullptr,
                                 const_cast<void*>(context),
                                 inGroup,
                                 typeGroup,
                                 0,
                                 false,
                                 false,
                                 0,
                                 0,
                                 0};
  *event = handle;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformEvents::SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 triggerTime) {
  RequireTplAtMost(TPL_NOTIFY, "SetTimer");
  // A null or never created event is an ordinary bad argument, but a closed one passes this test
  // so that Record ends the run.
  if (!event || (!events_.count(event) && !closed_.count(event))) return EFI_INVALID_PARAMETER;
  EVENT_RECORD& record = Record(event, "SetTimer");
  if (!(record.Type & EVT_TIMER) || type > TimerRelative) return EFI_INVALID_PARAMETER;
  record.TimerArmed = false;
  if (type == TimerCancel) return EFI_SUCCESS;
  // A delay past the end of virtual time is as good as never.
  constexpr UINT64 kNever = ~UINT64{0} / 2;
  // triggerTime counts units of 100 ns: 50000 becomes 5,000,000 ns, or 5 ms, and 0 becomes one
  // tick of 10 ms. Capping before the multiplication keeps the product from overflowing.
  const UINT64 delay =
      triggerTime == 0 ? kTimerTick : std::min(triggerTime, kNever / kNanosecondsPer100ns) * kNanosecondsPer100ns;
  record.TimerArmed = true;
  record.Due = now_ + delay;
  record.Period = type == TimerPeriodic ? delay : 0;
  record.ArmSerial = ++armSerial_;
  return EFI_SUCCESS;
}

bool PlatformEvents::IsTimerArmed(EFI_EVENT event) const {
  const auto found = events_.find(event);
  return found != events_.end() && found->second.TimerArmed;
}

void PlatformEvents::SignalOne(EFI_EVENT event) {
  EVENT_RECORD& record = events_.at(event);
  // Only the step from unsignalled to signalled queues the function, so three signals before it
  // can run give one call. Wait-type events are queued by CheckEvent instead.
  if (record.SignalCount++ == 0 && (record.Type & EVT_NOTIFY_SIGNAL)) Queue(event);
}

EFI_STATUS PlatformEvents::SignalEvent(EFI_EVENT event) {
  if (!event || (!events_.count(event) && !closed_.count(event))) return EFI_INVALID_PARAMETER;
  const EVENT_RECORD& record = Record(event, "SignalEvent");
  if (record.InGroup) {
    SignalGroup(record.Group);
  } else {
    SignalOne(event);
    DispatchAbove(tpl_);
  }
  return EFI_SUCCESS;
}

void PlatformEvents::SignalGroup(const EFI_GUID& group) {
  // The loop only queues; running notify functions inside it could change events_ under the
  // iterator. The group may be a reference into a record, so it must not be read after the
  // dispatch, which may close that event.
  for (auto& [handle, record] : events_)
    if (record.InGroup && record.Group == group) SignalOne(handle);
  DispatchAbove(tpl_);
}

EFI_STATUS PlatformEvents::CheckEvent(EFI_EVENT event) {
  if (!event || (!events_.count(event) && !closed_.count(event))) return EFI_INVALID_PARAMETER;
  EVENT_RECORD& record = Record(event, "CheckEvent");
  if (record.Type & EVT_NOTIFY_SIGNAL) return EFI_INVALID_PARAMETER;
  if (record.SignalCount == 0 && (record.Type & EVT_NOTIFY_WAIT)) {
    // A wait-type event's notify function is how it finds out whether it should be signalled.
    Queue(event);
    DispatchAbove(tpl_);
  }
  // Looked up afresh, since the notify function may have closed the event; Record then ends the
  // test.
  EVENT_RECORD& after = Record(event, "CheckEvent");
  if (after.SignalCount == 0) return EFI_NOT_READY;
  after.SignalCount = 0;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformEvents::WaitForEvent(UINTN count, EFI_EVENT* events, UINTN* index) {
  if (tpl_ != TPL_APPLICATION) return EFI_UNSUPPORTED;
  if (count == 0 || !events || !index) return EFI_INVALID_PARAMETER;
  const UINT64 start = now_;
  for (;;) {
    for (UINTN i = 0; i < count; ++i) {
      // An event that CheckEvent rejects ends the wait too, with its position in *index. When
      // several are ready, the lowest position wins and the later ones keep their signal.
      const EFI_STATUS status = CheckEvent(events[i]);
      if (status != EFI_NOT_READY) {
        *index = i;
        return status;
      }
    }
    Idle(start);
  }
}

// Called between two polls. If the idle handler reports a change, the events are polled again at
// once; otherwise the clock jumps to the next timer or action. The limit covers the whole wait,
// because waitStart stays the same from poll to poll.
void PlatformEvents::Idle(UINT64 waitStart) {
  if (idle_ && idle_()) return;
  UINT64 due = 0;
  if (NextDueTime(&due)) {
    if (due - waitStart > waitLimit_)
      PlatformFail("WaitForEvent has waited %" PRIu64 " ms of virtual time and nothing it waits for came",
                   static_cast<UINT64>((due - waitStart) / VirtualTime::Milliseconds(1)));
    AdvanceTime(due > now_ ? due - now_ : 0);
    return;
  }
  PlatformFail("WaitForEvent waits for events that nothing will signal: no timer is armed, no action is due");
}

EFI_STATUS PlatformEvents::CloseEvent(EFI_EVENT event) {
  RequireTplAtMost(TPL_NOTIFY, "CloseEvent");
  if (!event || (!events_.count(event) && !closed_.count(event))) return EFI_INVALID_PARAMETER;
  EVENT_RECORD& record = Record(event, "CloseEvent");
  // A handle left in the queue would make DispatchAbove look up a record that is gone.
  if (record.Queued) {
    auto& queue = queued_[record.NotifyTpl];
    queue.erase(std::find(queue.begin(), queue.end(), event));
  }
  events_.erase(event);
  closed_[event] = true;
  if (onClose_) onClose_(event);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformEvents::Stall(UINTN microseconds) {
  AdvanceTime(static_cast<UINT64>(microseconds) * 1000);
  return EFI_SUCCESS;
}

void PlatformEvents::At(UINT64 time, std::function<void()> action) {
  // A time already past becomes now, but the action still waits until due work is next run. The
  // serial keeps actions of equal time in the order they were added.
  actions_.push_back(ACTION{std::max(time, now_), ++actionSerial_, std::move(action)});
}

bool PlatformEvents::NextDueTime(UINT64* time) const {
  bool any = false;
  UINT64 best = 0;
  auto consider = [&](UINT64 due) {
    if (!any || due < best) best = due;
    any = true;
  };
  if (tpl_ < TPL_HIGH_LEVEL)
    for (const auto& [handle, record] : events_)
      if (record.TimerArmed) consider(record.Due);
  for (const ACTION& action : actions_) consider(action.Time);
  *time = best;
  return any;
}

// Fires the one timer or runs the one action that is due first, not later than `limit`.
bool PlatformEvents::RunNextDue(UINT64 limit) {
  EFI_EVENT timer = nullptr;
  UINT64 timerDue = 0, timerSerial = 0;
  if (tpl_ < TPL_HIGH_LEVEL) {
    for (const auto& [handle, record] : events_) {
      if (!record.TimerArmed || record.Due > limit) continue;
      if (!timer || record.Due < timerDue || (record.Due == timerDue && record.ArmSerial < timerSerial)) {
        timer = handle;
        timerDue = record.Due;
        timerSerial = record.ArmSerial;
      }
    }
  }
  auto action = actions_.end();
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    if (it->Time <= limit && (action == actions_.end() || it->Time < action->Time ||
                              (it->Time == action->Time && it->Serial < action->Serial)))
      action = it;

  // On a tie the timer goes first, as the comparison is strict.
  const bool actionFirst = action != actions_.end() && (!timer || action->Time < timerDue);
  if (actionFirst) {
    now_ = std::max(now_, action->Time);
    // Taken out of the list before it runs, because it may add actions and so move the vector's
    // elements.
    const std::function<void()> run = std::move(action->Run);
    actions_.erase(action);
    run();
    return true;
  }
  if (!timer) return false;
  now_ = std::max(now_, timerDue);
  // The timer's state is settled before signalling, so a notify function that cancels or resets it
  // has the last word. With a period of 10 ms, due at 100 and the clock at 135, 110 has already
  // passed, so the next is 145.
  EVENT_RECORD& record = events_.at(timer);
  if (record.Period) {
    record.Due += record.Period;
    // A notify function slower than its period does not make the timer fire in a burst.
    if (record.Due <= now_) record.Due = now_ + record.Period;
  } else {
    record.TimerArmed = false;
  }
  SignalOne(timer);
  DispatchAbove(tpl_);
  return true;
}

void PlatformEvents::FireDueTimers() {
  while (RunNextDue(now_)) {
  }
}

void PlatformEvents::AdvanceTime(UINT64 nanoseconds) {
  const UINT64 target = now_ + nanoseconds;
  while (RunNextDue(target)) {
  }
  // Notify functions and actions may move the clock past target themselves, by Stall for one, and
  // it must not go back.
  now_ = std::max(now_, target);
}
