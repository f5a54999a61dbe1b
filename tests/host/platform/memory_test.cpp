#include <gtest/gtest.h>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

void* Allocate(UINTN size) {
  void* buffer = nullptr;
  EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, size, &buffer), EFI_SUCCESS);
  return buffer;
}

}  // namespace

TEST(PlatformMemory, FreesAreChecked) {
  Platform platform;
  void* block = Allocate(16);
  EXPECT_EQ(gBS->FreePool(block), EFI_SUCCESS);
  EXPECT_DEATH(gBS->FreePool(block), "freed already");
  UINT32 local = 0;
  EXPECT_DEATH(gBS->FreePool(&local), "no pool block starts at this address");
  EXPECT_DEATH(gBS->FreePool(static_cast<UINT8*>(Allocate(8)) + 1), "no pool block");
  EXPECT_EQ(gBS->FreePool(nullptr), EFI_INVALID_PARAMETER);
}

TEST(PlatformMemory, UseAfterFreeIsCaught) {
  Platform platform;
  auto* block = static_cast<volatile UINT8*>(Allocate(4));
  gBS->FreePool(const_cast<UINT8*>(block));
  EXPECT_DEATH(block[0] = 1, "use-after-poison|use-after-free");
}

TEST(PlatformMemory, LeaksAreListedSinceAMark) {
  Platform platform;
  void* before = Allocate(1);
  const UINT64 mark = platform.Memory().Mark();
  void* kept = Allocate(24);
  gBS->FreePool(Allocate(8));
  const auto live = platform.Memory().LiveBlocks(mark);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].Address, kept);
  EXPECT_EQ(live[0].Size, 24u);
  EXPECT_NE(platform.Memory().DescribeLive(mark).find("24 bytes"), std::string::npos);
  gBS->FreePool(kept);
  gBS->FreePool(before);
  EXPECT_TRUE(platform.Memory().LiveBlocks().empty());
}

TEST(PlatformMemory, FailsTheNthAllocationAndThenRecovers) {
  Platform platform;
  platform.Memory().FailNth(2);
  void* first = Allocate(4);
  void* second = reinterpret_cast<void*>(1);
  EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, 4, &second), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(second, nullptr);
  void* third = Allocate(4);
  EXPECT_NE(third, nullptr);

  // Page allocations and the platform's own allocations fail too.
  platform.Memory().FailAll(true);
  EFI_PHYSICAL_ADDRESS pages = 0;
  EXPECT_EQ(gBS->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &pages), EFI_OUT_OF_RESOURCES);
  EFI_EVENT event = nullptr;
  EXPECT_EQ(gBS->CreateEvent(0, 0, nullptr, nullptr, &event), EFI_OUT_OF_RESOURCES);
  EFI_HANDLE handle = nullptr;
  UINT32 interface = 0;
  EXPECT_EQ(gBS->InstallProtocolInterface(&handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &interface),
            EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(handle, nullptr);
  platform.Memory().FailAll(false);
  gBS->FreePool(first);
  gBS->FreePool(third);
}

TEST(PlatformMemory, PagesAreAlignedAndFreedWhole) {
  Platform platform;
  EFI_PHYSICAL_ADDRESS below4g = 0xFFFFFFFF;
  ASSERT_EQ(gBS->AllocatePages(AllocateMaxAddress, EfiBootServicesData, 3, &below4g), EFI_SUCCESS);
  EXPECT_EQ(below4g % 4096, 0u);
  EXPECT_LE(below4g + 3 * 4096 - 1, 0xFFFFFFFFull);
  EXPECT_DEATH(gBS->FreePages(below4g, 2), "the range has 3 pages");
  EXPECT_DEATH(gBS->FreePages(below4g + 4096, 1), "AllocatePages gave no range here");
  EXPECT_EQ(gBS->FreePages(below4g, 3), EFI_SUCCESS);
}

TEST(PlatformMemory, AllocationAboveNotifyEndsTheTest) {
  Platform platform;
  const EFI_TPL old = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  void* buffer;
  EXPECT_DEATH(gBS->AllocatePool(EfiBootServicesData, 1, &buffer), "AllocatePool called at TPL 31");
  gBS->RestoreTPL(old);
}
