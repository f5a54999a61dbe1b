#include "boot/platform_hooks/platform_hooks.h"

#include <gtest/gtest.h>

#include "tests/platform/platform.h"

namespace {

TEST(PlatformHooks, ClearCmosFlagClearsOnlyBitOneOfItsRegister) {
  Platform platform;
  platform.Hardware().SetPort(0x73, 0xFF);
  ClearCmosFlag();
  EXPECT_EQ(platform.Hardware().Port(0x72), 0x84);
  EXPECT_EQ(platform.Hardware().Port(0x73), 0xFD);
}

TEST(PlatformHooks, APendingResetIsCarriedOutOnceWithItsType) {
  Platform platform;
  PENDING_RESET_PROTOCOL pending{1, EfiResetWarm};
  EFI_HANDLE handle = nullptr;
  platform.Handles().Install(&handle, &PENDING_RESET_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &pending);
  const auto reset = platform.Runtime().RunUntilReset([] { RunPendingReset(); });
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->Type, EfiResetWarm);
  EXPECT_EQ(pending.Pending, 0);
  EXPECT_FALSE(platform.Runtime().RunUntilReset([] { RunPendingReset(); }));
}

}  // namespace
