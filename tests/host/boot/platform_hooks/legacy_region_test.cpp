#include "boot/platform_hooks/legacy_region.h"

#include <gtest/gtest.h>

#include <vector>

#include "boot/secure_boot/setup_hooks.h"
#include "tests/platform/platform.h"
#include "uefi/system_table.h"

namespace {

// The legacy region's stand-in: each copy lands in a buffer of its own.
std::vector<std::vector<UINT8>> gCopies;
EFI_STATUS EFIAPI CopyToLegacyRegion(const void* data, UINTN alignment, UINTN length, UINT64* address) {
  EXPECT_EQ(alignment, 16u);
  const auto* bytes = static_cast<const UINT8*>(data);
  gCopies.emplace_back(bytes, bytes + length);
  *address = reinterpret_cast<UINT64>(gCopies.back().data());
  return EFI_SUCCESS;
}

class LegacyRegionTest : public ::testing::Test {
 protected:
  LegacyRegionTest() {
    gCopies.reserve(8);
    EFI_HANDLE handle = nullptr;
    platform_.Handles().Install(&handle, &ACPI_TABLE_HOOK_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &hook_);
    rsdp_[15] = 2;  // ACPI 2.0: 36 bytes
    platform_.InstallConfigurationTable(&EFI_ACPI_20_TABLE_GUID, rsdp_);
  }
  Platform platform_;
  ACPI_TABLE_HOOK_PROTOCOL hook_{nullptr, CopyToLegacyRegion};
  UINT8 rsdp_[36] = {'R', 'S', 'D', ' ', 'P', 'T', 'R', ' '};
};

TEST_F(LegacyRegionTest, CopiesTheEntryPointsAndClearsThemBeforeALegacyBootWithTheCsmOn) {
  // No SMBIOS table: only the ACPI entry point and the signature are copied.
  CopyTablesToLegacyRegion();
  ASSERT_EQ(gCopies.size(), 2u);
  EXPECT_EQ(gCopies[0].size(), 36u);
  EXPECT_EQ(gCopies[1], (std::vector<UINT8>{'I', 'F', 'E', '$', 0}));

  std::vector<UINT8> setup(439, 0);
  setup[422] = 1;
  platform_.Variables().Preset(u"Setup", SETUP_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, setup);
  platform_.Hardware().SetMsr(0x26E, 0x1111);
  ClearLegacyBlock();
  EXPECT_EQ(gCopies[0], std::vector<UINT8>(36, 0));
  EXPECT_EQ(platform_.Hardware().Msr(0x26E), 0x1111u);  // the memory types are put back
}

TEST_F(LegacyRegionTest, NothingIsCopiedWhileExitflagExists) {
  platform_.Variables().PresetValue(u"Exitflag", ACPI_TABLE_HOOK_PROTOCOL_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                    UINT8{1});
  CopyTablesToLegacyRegion();
  EXPECT_TRUE(gCopies.empty());
}

}  // namespace
