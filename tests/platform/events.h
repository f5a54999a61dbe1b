// Events, task priority levels and timers over a virtual clock. The rules are those of the
// UEFI standard, enforced as strictly as real firmware does: a notify function runs at its own
// TPL as soon as the TPL drops below it, a timer fires only while the TPL is below
// TPL_HIGH_LEVEL, and raising to a lower TPL or restoring to a higher one ends the test.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "uefi/boot_services.h"

// Spans of virtual time, in nanoseconds.
namespace VirtualTime {
constexpr UINT64 kNanosecondsPerSecond = 1000000000ull;
constexpr UINT64 Microseconds(UINT64 us) { return us * 1000ull; }
constexpr UINT64 Milliseconds(UINT64 ms) { return ms * 1000000ull; }
constexpr UINT64 Seconds(UINT64 s) { return s * kNanosecondsPerSecond; }
}  // namespace VirtualTime

class PlatformEvents {
 public:
  // The groups that the two older signal types stand for (UEFI 2.10, section 7.1).
  static constexpr EFI_GUID kExitBootServicesGroup = {
      0x27ABF055, 0xB1B8, 0x4C26, {0x80, 0x48, 0x74, 0x8F, 0x37, 0xBA, 0xA2, 0xDF}};
  static constexpr EFI_GUID kVirtualAddressChangeGroup = {
      0x13FA7698, 0xC831, 0x49C7, {0x87, 0xEA, 0x8F, 0x43, 0xFC, 0xC2, 0x51, 0x96}};

  PlatformEvents();
  PlatformEvents(const PlatformEvents&) = delete;
  PlatformEvents& operator=(const PlatformEvents&) = delete;

  // --- for tests
  EFI_TPL CurrentTpl() const { return tpl_; }
  UINT64 Now() const { return now_; }  // nanoseconds of virtual time since the platform started
  // Moves the clock forward, firing due timers and scheduled actions in time order.
  void AdvanceTime(UINT64 nanoseconds);
  // Runs an action of the outside world (a key press, a device arrival) at a virtual time.
  void At(UINT64 time, std::function<void()> action);
  void After(UINT64 delay, std::function<void()> action) { At(now_ + delay, std::move(action)); }
  // Signals every event of a group, as the firmware does for ReadyToBoot and the like.
  void SignalGroup(const EFI_GUID& group);
  UINTN OpenEventCount() const { return events_.size(); }
  bool IsTimerArmed(EFI_EVENT event) const;
  // Called whenever WaitForEvent finds nothing ready; it returns true when it changed the world
  // (pressed a key, say). Otherwise the clock moves on to the next timer or action, and when
  // there is none the test ends, since the wait would never end.
  void SetIdleHandler(std::function<bool()> idle) { idle_ = std::move(idle); }
  // How long one WaitForEvent may wait in virtual time before the test is ended; default 1 h.
  void SetWaitLimit(UINT64 nanoseconds) { waitLimit_ = nanoseconds; }
  // A reset leaves no code running: whatever raised the TPL will not restore it.
  void ForceTpl(EFI_TPL tpl) { tpl_ = tpl; }

  // --- for the other services of the platform
  // Ends the test when a service is called above the highest TPL the standard allows for it.
  void RequireTplAtMost(EFI_TPL highest, const char* service) const;
  bool IsEvent(EFI_EVENT event) const { return events_.count(event) != 0; }
  void SetCloseObserver(std::function<void(EFI_EVENT)> observer) { onClose_ = std::move(observer); }

  EFI_TPL RaiseTpl(EFI_TPL newTpl);
  void RestoreTpl(EFI_TPL oldTpl);
  EFI_STATUS CreateEvent(UINT32 type, EFI_TPL notifyTpl, EFI_EVENT_NOTIFY notify, const void* context,
                         const EFI_GUID* group, EFI_EVENT* event);
  EFI_STATUS SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 triggerTime);
  EFI_STATUS WaitForEvent(UINTN count, EFI_EVENT* events, UINTN* index);
  EFI_STATUS SignalEvent(EFI_EVENT event);
  EFI_STATUS CloseEvent(EFI_EVENT event);
  EFI_STATUS CheckEvent(EFI_EVENT event);
  EFI_STATUS Stall(UINTN microseconds);

 private:
  struct EVENT_RECORD {
    UINT32 Type;
    EFI_TPL NotifyTpl;
    EFI_EVENT_NOTIFY Notify;
    void* Context;
    bool InGroup;
    EFI_GUID Group;
    UINT64 SignalCount;
    bool Queued;
    bool TimerArmed;
    UINT64 Due;
    UINT64 Period;
    UINT64 ArmSerial;  // orders timers that fall due at the same time
  };
  struct ACTION {
    UINT64 Time;
    UINT64 Serial;
    std::function<void()> Run;
  };

  EVENT_RECORD& Record(EFI_EVENT event, const char* service);
  void SignalOne(EFI_EVENT event);
  void Queue(EFI_EVENT event);
  void DispatchAbove(EFI_TPL tpl);
  void FireDueTimers();
  bool RunNextDue(UINT64 limit);
  bool NextDueTime(UINT64* time) const;
  void Idle(UINT64 waitStart);

  EFI_TPL tpl_ = TPL_APPLICATION;
  UINT64 now_ = 0;
  UINT64 nextEvent_ = 1;
  UINT64 armSerial_ = 0;
  UINT64 actionSerial_ = 0;
  UINT64 waitLimit_;
  std::map<EFI_EVENT, EVENT_RECORD> events_;  // keys are never reused, so a closed event is known
  std::map<EFI_EVENT, bool> closed_;
  std::deque<EFI_EVENT> queued_[TPL_HIGH_LEVEL + 1];
  std::vector<ACTION> actions_;
  std::function<bool()> idle_;
  std::function<void(EFI_EVENT)> onClose_;
};
