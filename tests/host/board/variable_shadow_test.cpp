// The board keeps the user's boot order, timeout and language in its own variables, out of
// reach of the stock boot manager, and hands the stock services back when boot services end.
#include "board/standins/variable_shadow.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

std::vector<UINT8> Read(const CHAR16* name) {
  UINT8 buffer[128];
  UINTN size = sizeof(buffer);
  if (EFI_ERROR(gRT->GetVariable(name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, buffer))) return {};
  return std::vector<UINT8>(buffer, buffer + size);
}

}  // namespace

TEST(VariableShadow, TheUsersValuesOutliveTheStockBootManagersRewrites) {
  Platform platform;
  platform.Variables().Preset(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID, kNvBsRt, {0x01, 0x00, 0x02, 0x00});
  ASSERT_EQ(InstallVariableShadow(), EFI_SUCCESS);
  EXPECT_EQ(Read(u"BootOrder"), (std::vector<UINT8>{0x01, 0x00, 0x02, 0x00}));  // the first start changes nothing

  const UINT16 order[] = {2, 1};
  ASSERT_EQ(gRT->SetVariable(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, kNvBsRt, sizeof(order), order), EFI_SUCCESS);
  // What the stock boot manager writes straight into its own variable is not what readers see.
  platform.Variables().Preset(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID, kNvBsRt, {0x07, 0x00});
  EXPECT_EQ(Read(u"BootOrder"), (std::vector<UINT8>{0x02, 0x00, 0x01, 0x00}));
}

TEST(VariableShadow, AnyOfTheBoardsLanguagesCanBeChosen) {
  Platform platform;
  ASSERT_EQ(InstallVariableShadow(), EFI_SUCCESS);
  const std::vector<UINT8> codes = Read(u"PlatformLangCodes");
  EXPECT_EQ(std::string(codes.begin(), codes.end() - 1), kBoardLanguageCodes);
  EXPECT_EQ(gRT->SetVariable(u"PlatformLangCodes", &EFI_GLOBAL_VARIABLE_GUID, kNvBsRt, 3, "en"), EFI_WRITE_PROTECTED);
  ASSERT_EQ(gRT->SetVariable(u"PlatformLang", &EFI_GLOBAL_VARIABLE_GUID, kNvBsRt, 6, "ja-JP"), EFI_SUCCESS);
  EXPECT_EQ(Read(u"PlatformLang"), (std::vector<UINT8>{'j', 'a', '-', 'J', 'P', 0}));
}

TEST(VariableShadow, TheOperatingSystemGetsTheStockServicesWithTheUsersOrder) {
  Platform platform;
  const EFI_GET_VARIABLE stockGet = gRT->GetVariable;
  ASSERT_EQ(InstallVariableShadow(), EFI_SUCCESS);
  const UINT16 order[] = {3};
  gRT->SetVariable(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, kNvBsRt, sizeof(order), order);

  platform.Events().SignalGroup(PlatformEvents::kExitBootServicesGroup);

  EXPECT_EQ(gRT->GetVariable, stockGet);
  EXPECT_EQ(platform.Variables().Find(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID)->Data, (std::vector<UINT8>{0x03, 0x00}));
}
