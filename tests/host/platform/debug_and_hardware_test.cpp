#include <gtest/gtest.h>

#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "tests/platform/platform.h"

TEST(PlatformDebugLog, CollectsTheDebugPrint) {
  Platform platform;
  DebugPrint(DebugLevel::Info, "Start %a: %r\n", "setup", EFI_NOT_FOUND);
  DebugPrint(DebugLevel::Error, "second");
  EXPECT_EQ(platform.DebugLog().Text(), "Start setup: Not Found\nsecond");
  EXPECT_EQ(platform.DebugLog().Lines(), (std::vector<std::string>{"Start setup: Not Found", "second"}));
  ASSERT_EQ(platform.DebugLog().StatusCodes().size(), 2u);
  EXPECT_EQ(platform.DebugLog().StatusCodes()[0].Type, EFI_DEBUG_CODE);
}

TEST(PlatformHardware, RegistersReadAsTheEmulatorsAndWritesAreKept) {
  Platform platform;
  EXPECT_EQ(IoRead8(0x72), 0xFF);
  EXPECT_EQ(MsrRead(0xC0010010), 0u);
  EXPECT_EQ(MmioRead32(0xF8000000), 0u);

  // A CMOS-like device behind an index and a data port.
  UINT8 cmos[256] = {};
  UINT8 index = 0;
  platform.Hardware().OnPortWrite(0x72, [&](UINT8 value) { index = value; });
  platform.Hardware().OnPortWrite(0x73, [&](UINT8 value) { cmos[index] = value; });
  platform.Hardware().OnPortRead(0x73, [&] { return cmos[index]; });
  IoWrite8(0x72, 0x84);
  IoWrite8(0x73, 0x5A);
  EXPECT_EQ(cmos[0x84], 0x5A);
  EXPECT_EQ(IoRead8(0x73), 0x5A);

  IoWrite16(0x80, 0xBEEF);
  MmioWrite32(0xB0000000, 0x12345678);
  EXPECT_EQ(MmioRead16(0xB0000002), 0x1234);
  const auto& writes = platform.Hardware().Writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[2].Address, 0x80u);
  EXPECT_EQ(writes[2].Width, 2);
  EXPECT_EQ(writes[2].Value, 0xBEEFu);

  platform.Hardware().SetCpuid(1, 0, CPUID_RESULT{0x00A20F10, 1, 2, 3});
  EXPECT_EQ(Cpuid(1).Eax, 0x00A20F10u);
}

TEST(PlatformHardware, TheCounterRunsOnVirtualTime) {
  Platform platform;
  const UINT64 start = TimeStampCounter();
  platform.AdvanceTime(VirtualTime::Milliseconds(2));
  EXPECT_GE(TimeStampCounter() - start, 2000000u);
  // A busy wait on the counter ends, and timers fire meanwhile.
  EFI_EVENT timer;
  gBS->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
  gBS->SetTimer(timer, TimerRelative, 10000);  // 1 ms
  const UINT64 until = TimeStampCounter() + 1500000;
  while (TimeStampCounter() < until) CpuPause();
  EXPECT_EQ(gBS->CheckEvent(timer), EFI_SUCCESS);
}
