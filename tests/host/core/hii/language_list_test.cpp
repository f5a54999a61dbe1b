// The list of the setup's languages, from the platform's language variables and the driver's
// own name strings.
#include "core/hii/language_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/startup/driver_entry.h"
#include "tests/host/core/hii/hii_fixture.h"
#include "tests/platform/platform.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT32 kAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void Preset(Platform& platform, std::u16string_view name, std::string_view value) {
  platform.Variables().Preset(name, EFI_GLOBAL_VARIABLE_GUID, kAttributes,
                              std::vector<UINT8>(value.begin(), value.end()));
}

std::vector<std::string> Codes() {
  std::vector<std::string> codes;
  for (UINT32 i = 0; i < gLanguageCount; ++i) codes.push_back(gLanguageList[i].Code);
  return codes;
}

class LanguageList : public ::testing::Test {
 protected:
  LanguageList() {
    gSetupHiiHandle = TestHii::kPackageList;
    hii_.strings[{"en-US", kLanguageNameString}] = u"English";
    hii_.strings[{"fr-FR", kLanguageNameString}] = u"Français";
  }
  ~LanguageList() override { FreeLanguageList(); }

  Platform platform_;
  TestHii hii_;
};

TEST_F(LanguageList, FollowsTheFirstVariableThatNamesALanguage) {
  const struct {
    const char* codes;     // PlatformLangCodes; null: absent
    const char* platform;  // PlatformLang; null: absent
    std::vector<std::string> expected;
  } cases[] = {
      {"fr-FR;en-US", "en-US", {"fr-FR", "en-US"}},
      {";en-US;;fr-FR;", nullptr, {"en-US", "fr-FR"}},
      {"", "fr-FR", {"fr-FR"}},
      {";;", "fr-FR", {"fr-FR"}},
      {nullptr, "fr-FR", {"fr-FR"}},
      {nullptr, nullptr, {"en-US"}},
  };
  for (const auto& c : cases) {
    platform_.Variables().Erase(u"PlatformLangCodes", EFI_GLOBAL_VARIABLE_GUID);
    platform_.Variables().Erase(u"PlatformLang", EFI_GLOBAL_VARIABLE_GUID);
    if (c.codes) Preset(platform_, u"PlatformLangCodes", c.codes);
    if (c.platform) Preset(platform_, u"PlatformLang", c.platform);
    LoadLanguageList();
    EXPECT_EQ(Codes(), c.expected) << (c.codes ? c.codes : "(none)");
  }
}

TEST_F(LanguageList, EachLanguageShowsItsOwnNameInEveryLanguage) {
  Preset(platform_, u"PlatformLangCodes", "en-US;fr-FR");
  LoadLanguageList();
  ASSERT_EQ(gLanguageCount, 2u);
  EXPECT_EQ(std::u16string(gLanguageList[0].WideCode), u"en-US");
  EXPECT_EQ(std::u16string(gLanguageList[0].Name), u"English");
  EXPECT_EQ(std::u16string(gLanguageList[1].Name), u"Français");
  const EFI_STRING_ID french = gLanguageList[1].NameStringId;
  EXPECT_NE(french, gLanguageList[0].NameStringId);
  EXPECT_EQ((hii_.strings[{"en-US", french}]), u"Français");
  EXPECT_EQ((hii_.strings[{"fr-FR", french}]), u"Français");
}

TEST_F(LanguageList, WithoutAnyLanguageVariableTheListIsEnglish) {
  LoadLanguageList();
  ASSERT_EQ(gLanguageCount, 1u);
  EXPECT_EQ(std::string(gLanguageList[0].Code), "en-US");
  EXPECT_EQ(std::u16string(gLanguageList[0].Name), u"English");
  EXPECT_EQ((hii_.strings[{"en-US", gLanguageList[0].NameStringId}]), u"English");
}

}  // namespace
