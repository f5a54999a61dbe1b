#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

// Each notify function appends its context's name, with the TPL it ran at.
std::vector<std::string> gCalls;

void EFIAPI Record(EFI_EVENT, void* context) {
  const EFI_TPL tpl = Platform::Current().Events().CurrentTpl();
  gCalls.push_back(std::string(static_cast<const char*>(context)) + "@" + std::to_string(tpl));
}

void EFIAPI RaiseAndForget(EFI_EVENT, void*) { gBS->RaiseTPL(TPL_NOTIFY); }

EFI_EVENT Make(UINT32 type, EFI_TPL tpl, const char* name) {
  EFI_EVENT event = nullptr;
  EXPECT_EQ(gBS->CreateEvent(type, tpl, Record, const_cast<char*>(name), &event), EFI_SUCCESS);
  return event;
}

class PlatformEventsTest : public testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  Platform platform;
};

}  // namespace

TEST_F(PlatformEventsTest, TplMisuseEndsTheTest) {
  const EFI_TPL old = gBS->RaiseTPL(TPL_NOTIFY);
  EXPECT_EQ(old, TPL_APPLICATION);
  EXPECT_DEATH(gBS->RaiseTPL(TPL_CALLBACK), "RaiseTPL\\(8\\) below the current TPL 16");
  EXPECT_DEATH(gBS->RestoreTPL(TPL_HIGH_LEVEL), "RestoreTPL\\(31\\) above the current TPL 16");
  EXPECT_DEATH(gBS->RaiseTPL(32), "above TPL_HIGH_LEVEL");
  gBS->RestoreTPL(old);
  EXPECT_EQ(platform.Events().CurrentTpl(), TPL_APPLICATION);
}

TEST_F(PlatformEventsTest, NotifiesWaitForTheTplToDropAndRunHighestFirst) {
  const EFI_EVENT callbackA = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "callbackA");
  const EFI_EVENT notify = Make(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, "notify");
  const EFI_EVENT callbackB = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "callbackB");

  const EFI_TPL old = gBS->RaiseTPL(TPL_NOTIFY);
  gBS->SignalEvent(callbackA);
  gBS->SignalEvent(notify);
  gBS->SignalEvent(callbackB);
  gBS->SignalEvent(callbackA);  // already pending: one notification
  EXPECT_TRUE(gCalls.empty());
  gBS->RestoreTPL(TPL_CALLBACK);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"notify@16"}));
  gBS->RestoreTPL(old);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"notify@16", "callbackA@8", "callbackB@8"}));

  // At TPL_APPLICATION a signal is notified at once.
  gBS->SignalEvent(callbackB);
  EXPECT_EQ(gCalls.back(), "callbackB@8");
}

TEST_F(PlatformEventsTest, NotifyMustReturnAtItsOwnTpl) {
  EFI_EVENT event;
  gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RaiseAndForget, nullptr, &event);
  EXPECT_DEATH(gBS->SignalEvent(event), "returned at TPL 16; it was called at TPL 8");
}

TEST_F(PlatformEventsTest, ClosedEventsAreRefused) {
  const EFI_EVENT event = Make(0, 0, "plain");
  EXPECT_EQ(gBS->CloseEvent(event), EFI_SUCCESS);
  EXPECT_DEATH(gBS->SignalEvent(event), "the event was closed");
  EXPECT_DEATH(gBS->CloseEvent(event), "the event was closed");
  EXPECT_EQ(gBS->SignalEvent(reinterpret_cast<EFI_EVENT>(0x1234)), EFI_INVALID_PARAMETER);
}

TEST_F(PlatformEventsTest, CreateEventChecksItsArguments) {
  EFI_EVENT event;
  EXPECT_EQ(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, nullptr, nullptr, &event), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_APPLICATION, Record, nullptr, &event), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gBS->CreateEvent(EVT_NOTIFY_SIGNAL | EVT_NOTIFY_WAIT, TPL_CALLBACK, Record, nullptr, &event),
            EFI_INVALID_PARAMETER);
  const EFI_GUID group = {1, 2, 3, {4}};
  EXPECT_EQ(gBS->CreateEventEx(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_CALLBACK, Record, nullptr, &group, &event),
            EFI_INVALID_PARAMETER);
}

TEST_F(PlatformEventsTest, TimersFireInTimeOrderOnTheVirtualClock) {
  const EFI_EVENT late = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "late");
  const EFI_EVENT periodic = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "tick");
  gBS->SetTimer(late, TimerRelative, 25 * 10000);  // 25 ms in 100 ns units
  gBS->SetTimer(periodic, TimerPeriodic, 10 * 10000);
  platform.Events().At(VirtualTime::Milliseconds(15), [&] { gCalls.push_back("action"); });

  platform.AdvanceTime(VirtualTime::Milliseconds(35));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"tick@8", "action", "tick@8", "late@8", "tick@8"}));
  EXPECT_EQ(platform.Now(), VirtualTime::Milliseconds(35));
  EXPECT_FALSE(platform.Events().IsTimerArmed(late));

  gBS->SetTimer(periodic, TimerCancel, 0);
  gCalls.clear();
  gBS->Stall(100000);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(platform.Now(), VirtualTime::Milliseconds(135));
}

TEST_F(PlatformEventsTest, TimersWaitWhileInterruptsAreOff) {
  const EFI_EVENT timer = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, "timer");
  gBS->SetTimer(timer, TimerRelative, 10000);
  const EFI_TPL old = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->Stall(5000);
  EXPECT_TRUE(gCalls.empty());
  gBS->RestoreTPL(old);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"timer@16"}));
}

TEST_F(PlatformEventsTest, WaitForEventFollowsTheRules) {
  const EFI_EVENT signalType = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "signal");
  EFI_EVENT timer = nullptr;
  gBS->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
  UINTN index = 9;

  EFI_EVENT both[] = {timer, signalType};
  EXPECT_EQ(gBS->WaitForEvent(2, both, &index), EFI_INVALID_PARAMETER);
  EXPECT_EQ(index, 1u);

  const EFI_TPL old = gBS->RaiseTPL(TPL_CALLBACK);
  EXPECT_EQ(gBS->WaitForEvent(1, &timer, &index), EFI_UNSUPPORTED);
  gBS->RestoreTPL(old);

  // Waiting lets virtual time pass until the timer fires.
  gBS->SetTimer(timer, TimerRelative, 2 * 10000000ull);
  EXPECT_EQ(gBS->WaitForEvent(1, &timer, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(platform.Now(), VirtualTime::Seconds(2));
  EXPECT_EQ(gBS->CheckEvent(timer), EFI_NOT_READY);  // the wait consumed the signal

  EXPECT_DEATH(gBS->WaitForEvent(1, &timer, &index), "nothing will signal");
}

TEST_F(PlatformEventsTest, WaitTypeEventsAskTheirNotifyFunction) {
  const EFI_EVENT wait = Make(EVT_NOTIFY_WAIT, TPL_NOTIFY, "wait");
  EXPECT_EQ(gBS->CheckEvent(wait), EFI_NOT_READY);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"wait@16"}));
  gBS->SignalEvent(wait);
  EXPECT_EQ(gCalls.size(), 1u);  // signalling a wait-type event notifies nobody
  EXPECT_EQ(gBS->CheckEvent(wait), EFI_SUCCESS);
  EXPECT_EQ(gBS->CheckEvent(wait), EFI_NOT_READY);
}

TEST_F(PlatformEventsTest, GroupsAreSignalledTogether) {
  const EFI_GUID group = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EFI_EVENT first, second, other;
  gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Record, "first", &group, &first);
  gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Record, "second", &group, &second);
  gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Record, const_cast<char*>("other"), &other);
  gBS->SignalEvent(first);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"second@16", "first@8"}));
  gBS->CloseEvent(second);
  platform.Events().SignalGroup(group);
  EXPECT_EQ(gCalls.back(), "first@8");
  EXPECT_EQ(gCalls.size(), 3u);
}

TEST_F(PlatformEventsTest, ExitBootServicesSignalsItsEvents) {
  EFI_EVENT legacy, grouped;
  gBS->CreateEvent(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY, Record, const_cast<char*>("legacy"), &legacy);
  gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Record, "grouped", &PlatformEvents::kExitBootServicesGroup,
                     &grouped);
  UINTN size = 0, key = 0, descriptorSize = 0;
  UINT32 version = 0;
  EXPECT_EQ(gBS->GetMemoryMap(&size, nullptr, &key, &descriptorSize, &version), EFI_SUCCESS);
  EXPECT_EQ(gBS->ExitBootServices(gImageHandle, key + 1), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(gCalls.empty());
  ASSERT_EQ(gBS->ExitBootServices(gImageHandle, key), EFI_SUCCESS);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"legacy@16", "grouped@8"}));
  EXPECT_TRUE(platform.BootServicesExited());
}
