#include "core/post/version_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/platform/platform.h"

namespace {

constexpr const CHAR16* kLine = u"Version %x.%02x.%04x. Copyright (C) %04x Vemo";

class VersionStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallOwnStrings(platform, {{kVersionLineString, kLine}}, {"en-US", "fr-FR"});
    gLanguageCount = 2;
    gLanguageList = languages_;
  }
  void TearDown() override {
    gLanguageList = nullptr;
    gLanguageCount = 0;
  }
  void InstallService(FIRMWARE_VERSION_PROTOCOL* service) {
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(gBS->InstallProtocolInterface(&handle, &FIRMWARE_VERSION_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, service),
              EFI_SUCCESS);
  }
  static std::u16string Line(const CHAR16* language) {
    PoolPtr<CHAR16> text(HiiLoadString(kOwnStrings, kVersionLineString, language));
    return text ? std::u16string(text.Get()) : std::u16string();
  }

  static inline const CHAR16* answer = u"";
  static EFI_STATUS EFIAPI Answer(UINT32 item, CHAR16* text, UINTN* size) {
    if (item != kFirmwareVersionItem) return EFI_NOT_FOUND;
    const std::u16string value(answer);
    if (*size < (value.size() + 1) * sizeof(CHAR16)) return EFI_BUFFER_TOO_SMALL;
    std::copy(value.begin(), value.end() + 1, text);
    return EFI_SUCCESS;
  }

  Platform platform;

 private:
  LANGUAGE_ENTRY languages_[2] = {{nullptr, const_cast<CHAR16*>(u"en-US"), nullptr, 0},
                                  {nullptr, const_cast<CHAR16*>(u"fr-FR"), nullptr, 0}};
};

TEST_F(VersionStringsTest, VersionAndYearGoIntoEveryLanguage) {
  FIRMWARE_VERSION_PROTOCOL service{Answer};
  InstallService(&service);
  answer = u"2.17.1246 2018";
  RefreshVersionStrings();
  EXPECT_EQ(Line(u"en-US"), u"Version 2.17.1246. Copyright (C) 2018 Vemo");
  EXPECT_EQ(Line(u"fr-FR"), u"Version 2.17.1246. Copyright (C) 2018 Vemo");
}

TEST_F(VersionStringsTest, ShortOrMissingAnswersLeaveTheLine) {
  RefreshVersionStrings();  // no service
  EXPECT_EQ(Line(u"en-US"), kLine);
  FIRMWARE_VERSION_PROTOCOL service{Answer};
  InstallService(&service);
  answer = u"2.17.1246";  // no year
  RefreshVersionStrings();
  EXPECT_EQ(Line(u"fr-FR"), kLine);
}

TEST_F(VersionStringsTest, OnlyNumberDirectivesAreFilledIn) {
  FIRMWARE_VERSION_PROTOCOL service{Answer};
  InstallService(&service);
  answer = u"3.05.0042 2026";
  const CHAR16* unsafe = u"Version %x.%02x.%04x. Copyright (C) %s Vemo";
  HiiStoreString(kOwnStrings, kVersionLineString, u"en-US", unsafe);
  RefreshVersionStrings();
  EXPECT_EQ(Line(u"en-US"), unsafe) << "a text directive would read a pointer that was never passed";
  EXPECT_EQ(Line(u"fr-FR"), u"Version 3.05.0042. Copyright (C) 2026 Vemo");
}

}  // namespace
