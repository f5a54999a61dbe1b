// The POST screen set-up over the in-memory platform: the choice between the quiet-boot logo
// and the text POST screen, the small logo above the messages, and the sign-on line.
#include "core/post/post_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/post/boot_logo.h"
#include "core/post/post_message_area.h"
#include "core/post/post_status.h"
#include "core/post/version_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/console_arrival.h"
#include "tests/host/core/post/logo_fixture.h"
#include "tests/host/core/setup_data/setup_data_fixture.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"

namespace {

constexpr EFI_GUID kPostLogoFile = {0x63819805, 0x67BB, 0x46EF, {0xAA, 0x8D, 0x15, 0x24, 0xA1, 0x9A, 0x01, 0xE4}};
constexpr EFI_GUID kQuietBootLogoFile = {0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
constexpr EFI_GUID kSignOnFile = {0xA59A0056, 0x3341, 0x44B5, {0x9C, 0x9C, 0x6D, 0x76, 0xF7, 0x67, 0x38, 0x17}};
constexpr UINT8 kSignOnSubtype[] = {0x75, 0x02, 0xBE, 0x2E, 0x58, 0x64, 0xF9, 0x4A,
                                    0x91, 0xED, 0xD3, 0xF4, 0xED, 0xB1, 0x00, 0xAA};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kWhite = {0xFF, 0xFF, 0xFF, 0};

std::vector<UINT8> SignOnRecord(const std::string& text, UINT8 version = 2, bool ended = true) {
  std::vector<UINT8> record(std::begin(kSignOnSubtype), std::end(kSignOnSubtype));
  record.insert(record.end(), {'$', 'S', 'G', 'N', '$', version, 0, 0});
  record.insert(record.end(), text.begin(), text.end());
  if (ended) record.insert(record.end(), {0, 'x', 0});
  return record;
}

class PostScreenTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    ASSERT_EQ(SetupDataRead(platform.ImageHandle()), EFI_SUCCESS);
    ASSERT_EQ(SetupDataResolveTables(), EFI_SUCCESS);
    GiveDisplayADevicePath();
    FindConsoleGraphicsOutput();
  }
  void UseDisplayMode(UINT8 mode) {
    std::vector<UINT8> record(81, 0);
    record[80] = mode;
    platform.Variables().Preset(u"MRVLumeSetup", SetupDataBlob::kVendorGuid, 7, record);
  }
  std::string Row(UINTN row) {
    std::string text = platform.TextOut().RowAscii(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  SetupDataBlob blob;
  FirmwareFileWithSections file{platform, {blob.Section()}};
  FakeVolume volume;
};

// The text area of 100 x 31 cells is centred on the screen; the small logo sits at its corner
// and the messages written so far, the sign-on line first, go on below it.
TEST_F(PostScreenTest, TextScreenPutsTheMessagesBelowTheSmallLogo) {
  volume.Add(kPostLogoFile, EFI_SECTION_RAW, MakeBmp(80, 40, [](UINT32, UINT32) { return kWhite; }));
  volume.Add(kSignOnFile, EFI_SECTION_FREEFORM_SUBTYPE_GUID, SignOnRecord("Board %x.%02x.%04x (%04x)"));
  PostWriteText(u"Memory: 16 GB\r\n", TRUE);
  PostScreenInit();
  EXPECT_EQ(gPostStatus, POST_STATUS_TEXT_SCREEN);
  EXPECT_EQ(gQuietBootActive, 0);
  EXPECT_EQ(gPostAreaTop, 3u) << "40 pixels cover three rows of 19";
  EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(112, 89), kWhite));
  EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(112 + 79, 89 + 39), kWhite));
  EXPECT_EQ(platform.Graphics().CountPixels(kWhite), 80u * 40u);
  EXPECT_EQ(Row(3), "Memory: 16 GB");
  EXPECT_EQ(Row(4), "Board 2.17.1246 (2018)");
}

// The sign-on text is a format for four numbers; anything else is not written, and without a
// valid record the driver's own version line stands in.
TEST_F(PostScreenTest, SignOnTextIsAFormatOfNumbersOnly) {
  struct CASE {
    std::vector<UINT8> Record;
    std::u16string Line;
  };
  InstallOwnStrings(platform, {{kVersionLineString, u"Version %x.%02x.%04x. Copyright (C) %04x Vemo"}});
  const CASE cases[] = {
      {SignOnRecord("Board %x.%02x %%"), u"Board 2.17 %"},
      {SignOnRecord("Board %s"), u""},
      {SignOnRecord("Board %x %x %x %x %x"), u""},
      {SignOnRecord("Board %x", 1), u"Version 2.17.1246. Copyright (C) 2018 Vemo"},
      {SignOnRecord("Board %x", 2, false), u"Version 2.17.1246. Copyright (C) 2018 Vemo"},
  };
  for (const CASE& c : cases) {
    volume.Add(kSignOnFile, EFI_SECTION_FREEFORM_SUBTYPE_GUID, c.Record);
    CHAR16 line[160] = {};
    FormatSignOnLine(line, 160);
    const std::u16string written(line);
    EXPECT_EQ(c.Line.empty() ? written : written.substr(0, c.Line.size()), c.Line);
  }
}

// The password record chooses the logo screen; a logo that cannot be drawn gives way to the
// text screen.
TEST_F(PostScreenTest, RecordChoosesTheLogoScreenUnlessItsLogoFails) {
  UseDisplayMode(1);
  volume.Add(kQuietBootLogoFile, EFI_SECTION_RAW, MakeBmp(80, 40, [](UINT32, UINT32) { return kWhite; }));
  PostScreenInit();
  EXPECT_EQ(gPostStatus, POST_STATUS_QUIET_BOOT_SCREEN);
  EXPECT_EQ(gQuietBootActive, 1);
  EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(472, 273), kWhite));
  EXPECT_FALSE(gPostAreaDefined) << "the messages wait for Tab";
}

TEST_F(PostScreenTest, BrokenLogoLeavesTheTextScreen) {
  UseDisplayMode(1);
  volume.Add(kQuietBootLogoFile, EFI_SECTION_RAW, {'B', 'M', 0, 0});
  PostScreenInit();
  EXPECT_EQ(gQuietBootActive, 0);
  EXPECT_EQ(gPostStatus, POST_STATUS_TEXT_SCREEN);
  EXPECT_TRUE(gPostAreaDefined);
}

}  // namespace
