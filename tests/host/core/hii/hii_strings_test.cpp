// Strings by id in the platform's language with fallbacks, storing in one or every language, and
// display widths, over the HII services of the test.
#include "core/hii/hii_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/hii/language_list.h"
#include "core/support/hii_language.h"
#include "core/support/pool.h"
#include "tests/host/core/hii/hii_fixture.h"
#include "tests/platform/platform.h"
#include "uefi/runtime_services.h"

namespace {

std::u16string Loaded(EFI_STRING_ID id, const CHAR16* language = nullptr) {
  const PoolPtr<CHAR16> text(HiiLoadString(TestHii::kPackageList, id, language));
  return text ? std::u16string(text.Get()) : u"<null>";
}

void SetPlatformLang(const char* language) {
  gRT->SetVariable(u"PlatformLang", &EFI_GLOBAL_VARIABLE_GUID,
                   EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, std::string(language).size() + 1,
                   language);
  PlatformLangGet(true);
}

// The setup's languages, as the language list holds them.
char kEnglish[] = "en-US";
char kFrench[] = "fr-FR";
CHAR16 kEnglishWide[] = u"en-US";
CHAR16 kFrenchWide[] = u"fr-FR";
LANGUAGE_ENTRY kLanguages[] = {{kFrench, kFrenchWide, nullptr, 0}, {kEnglish, kEnglishWide, nullptr, 0}};

}  // namespace

TEST(HiiStrings, AStringOnlyInEnglishIsFoundWhenThePlatformSpeaksFrench) {
  Platform platform;
  TestHii hii;
  hii.strings[{"en-US", 5}] = u"Exit";
  hii.strings[{"en-US", 6}] = u"Save";
  hii.strings[{"fr-FR", 6}] = u"Enregistrer";
  SetPlatformLang("fr-FR");
  EXPECT_EQ(Loaded(6), u"Enregistrer");
  EXPECT_EQ(Loaded(5), u"Exit");
  EXPECT_EQ(Loaded(6, u"en-US"), u"Save");
  EXPECT_EQ(Loaded(7), u"<null>");
}

TEST(HiiStrings, WithoutPlatformLangTheLanguageIsEnglish) {
  Platform platform;
  TestHii hii;
  hii.strings[{"en-US", 6}] = u"Save";
  hii.strings[{"fr-FR", 6}] = u"Enregistrer";
  EXPECT_EQ(Loaded(6), u"Save");
  SetPlatformLang("fr-FR");  // a change of language, read again, is what the next fetch follows
  EXPECT_EQ(Loaded(6), u"Enregistrer");
}

TEST(HiiStrings, StoringIdZeroCreatesAStringInTheBestLanguage) {
  Platform platform;
  TestHii hii;
  const EFI_STRING_ID id = HiiStoreString(TestHii::kPackageList, 0, u"fr", u"Oui");
  ASSERT_NE(id, kNoStringId);
  EXPECT_EQ((hii.strings[{"fr-FR", id}]), u"Oui");
  EXPECT_EQ(HiiStoreString(TestHii::kPackageList, id, u"fr-FR", u"Non"), id);
  EXPECT_EQ((hii.strings[{"fr-FR", id}]), u"Non");
  EXPECT_EQ(HiiStoreString(TestHii::kPackageList, id, u"fr-FR", nullptr), kNoStringId);
}

TEST(HiiStrings, StoringInEveryLanguageKeepsTheIdOfALanguageThatFailed) {
  Platform platform;
  TestHii hii;
  gLanguageList = kLanguages;
  gLanguageCount = 2;
  hii.refusing = {"fr-FR"};
  const EFI_STRING_ID id = HiiStoreStringAllLanguages(TestHii::kPackageList, 0, u"Boot");
  ASSERT_NE(id, 0);
  EXPECT_EQ((hii.strings[{"en-US", id}]), u"Boot");
  EXPECT_EQ(hii.strings.count({"fr-FR", id}), 0u);

  hii.refusing.clear();
  HiiStringClearAllLanguages(TestHii::kPackageList, id);
  EXPECT_EQ((hii.strings[{"en-US", id}]), u"");
  EXPECT_EQ((hii.strings[{"fr-FR", id}]), u"");
}

TEST(HiiStrings, DisplayWidthsCountCellsOfEightPixelsTimesNineteen) {
  Platform platform;
  TestHii hii;
  EXPECT_EQ(StringDisplayWidth(u"abcd"), 4 * kCellWidthUnit);
  EXPECT_EQ(StringDisplayWidth(u"a\u4E2D"), 3 * kCellWidthUnit);  // a double-width ideograph
  EXPECT_EQ(StringDisplayWidth(nullptr), 0u);

  hii.strings[{"en-US", 8}] = std::u16string(10, u'x') + u"\r\n" + std::u16string(25, u'y');
  hii.strings[{"en-US", 9}] = std::u16string(10, u'x') + u"\n" + std::u16string(25, u'y');
  EXPECT_EQ(HiiStringMaxLineWidth(TestHii::kPackageList, 8), 25u);
  EXPECT_EQ(HiiStringCellWidth(TestHii::kPackageList, 8), 37u);     // CR and LF count as glyphs too
  EXPECT_EQ(HiiStringMaxLineWidth(TestHii::kPackageList, 9), 36u);  // a lone LF splits nothing
  EXPECT_EQ(HiiStringCellWidth(TestHii::kPackageList, kNoStringId), 0u);
  StringDisplayWidthFreeCache();
}
