#include <gtest/gtest.h>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

TEST(PlatformRuntime, TheWallClockRunsOnVirtualTime) {
  Platform platform;
  EFI_TIME set = {2024, 2, 28, 23, 59, 30, 0, 0, 60, 0, 0};
  ASSERT_EQ(gRT->SetTime(&set), EFI_SUCCESS);
  platform.AdvanceTime(VirtualTime::Seconds(24 * 3600 + 45) + VirtualTime::Milliseconds(500));
  EFI_TIME now{};
  ASSERT_EQ(gRT->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Year, 2024);
  EXPECT_EQ(now.Month, 3);  // through the leap day
  EXPECT_EQ(now.Day, 1);
  EXPECT_EQ(now.Hour, 0);
  EXPECT_EQ(now.Minute, 0);
  EXPECT_EQ(now.Second, 15);
  EXPECT_EQ(now.Nanosecond, 0u);
  EXPECT_EQ(now.TimeZone, 60);

  EFI_TIME bad[] = {set, set, set};
  bad[0].Month = 13;
  bad[1].Day = 30;  // February 2024 has 29
  bad[2].TimeZone = 1500;
  for (EFI_TIME& time : bad) EXPECT_EQ(gRT->SetTime(&time), EFI_INVALID_PARAMETER);
}

TEST(PlatformRuntime, ResetSystemEndsTheRunAndIsRecorded) {
  Platform platform;
  bool after = false;
  const auto reset = platform.Runtime().RunUntilReset([&] {
    gBS->RaiseTPL(TPL_NOTIFY);
    gRT->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
    after = true;
  });
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->Type, EfiResetWarm);
  EXPECT_FALSE(after);
  EXPECT_EQ(platform.Events().CurrentTpl(), TPL_APPLICATION);
  EXPECT_EQ(platform.Runtime().Resets().size(), 1u);
  EXPECT_FALSE(platform.Runtime().RunUntilReset([] {}));

  EXPECT_DEATH(gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr), "outside .*RunUntilReset");
}
