// The quiet-boot logo screen over the in-memory platform: the board's logo from a firmware
// volume, the password record's display mode, and the boot-logo table it publishes.
#include <gtest/gtest.h>

#include <vector>

#include "boot/post/post_hooks.h"
#include "core/post/boot_logo.h"
#include "core/post/post_screen.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/console_arrival.h"
#include "core/support/pool.h"
#include "tests/host/core/post/logo_fixture.h"
#include "tests/host/core/setup_data/setup_data_fixture.h"
#include "uefi/platform/oem_badging.h"

namespace {

constexpr EFI_GUID kQuietBootLogoFile = {0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kAccent = {0xFE, 0xEC, 0x1C, 0};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kWhite = {0xFF, 0xFF, 0xFF, 0};
constexpr UINT32 kNvBsRt = 7;

// A logo with a gradient, so that any shift or scaling mistake in the copy shows.
std::vector<UINT8> Logo(UINT32 width, UINT32 height) {
  return MakeBmp(width, height, [](UINT32 x, UINT32 y) {
    return EFI_GRAPHICS_OUTPUT_BLT_PIXEL{static_cast<UINT8>(x * 3), static_cast<UINT8>(y * 5), 0x80, 0};
  });
}

class QuietBootScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SetupDataRead(platform.ImageHandle()), EFI_SUCCESS);
    ASSERT_EQ(SetupDataResolveTables(), EFI_SUCCESS);
    GiveDisplayADevicePath();
    FindConsoleGraphicsOutput();
    ASSERT_NE(gGraphicsOutput, nullptr);
    gQuietBootActive = 1;
  }
  void UseDisplayMode(UINT8 mode) {
    std::vector<UINT8> record(81, 0);
    record[80] = mode;
    platform.Variables().Preset(u"MRVLumeSetup", SetupDataBlob::kVendorGuid, kNvBsRt, record);
  }
  // The boot-logo table's image against the screen under it.
  void ExpectTableImageMatchesTheScreen() {
    ASSERT_NE(gBgrtTable, nullptr);
    BGRT_TABLE table;
    std::memcpy(&table, gBgrtTable, sizeof(table));
    const auto* bmp = reinterpret_cast<const UINT8*>(static_cast<UINTN>(table.ImageAddress));
    INT32 width = 0, height = 0;
    std::memcpy(&width, bmp + 18, 4);
    std::memcpy(&height, bmp + 22, 4);
    EXPECT_EQ(table.ImageOffsetX, gLogoBounds.Left);
    EXPECT_EQ(static_cast<UINTN>(width), gLogoBounds.Right - gLogoBounds.Left);
    const UINTN stride = (static_cast<UINTN>(width) * 3 + 3) / 4 * 4;
    UINTN differences = 0;
    for (INT32 y = 0; y < height; ++y) {
      for (INT32 x = 0; x < width; ++x) {
        const UINT8* p = bmp + 54 + (height - 1 - y) * stride + x * 3;
        const auto screen = platform.Graphics().Pixel(table.ImageOffsetX + x, table.ImageOffsetY + y);
        if (!SamePixel(screen, {p[0], p[1], p[2], 0})) ++differences;
      }
    }
    EXPECT_EQ(differences, 0u);
  }

  Platform platform;
  SetupDataBlob blob;
  FirmwareFileWithSections file{platform, {blob.Section()}};
  FakeVolume volume;
};

// In the display's own mode the logo is scaled into 40% of the screen, centred a little above
// the middle, and published with the same pixels.
TEST_F(QuietBootScreenTest, LogoInTheDisplaysModeIsPublishedAsTheBootLogoTable) {
  FakeAcpiTables acpi;
  UseDisplayMode(2);
  volume.Add(kQuietBootLogoFile, EFI_SECTION_RAW, Logo(80, 40));
  DrawPostScreen();
  EXPECT_EQ(gQuietBootActive, 1);
  EXPECT_EQ(gLogoKeepMode, 1);
  EXPECT_EQ(gLogoBoundsState, 0) << "tracking ends with the drawing";
  EXPECT_EQ(gLogoBounds.Left, 307u);
  EXPECT_EQ(gLogoBounds.Right, 307u + 409u);
  EXPECT_EQ(gLogoBounds.Top, 293u - 102u);
  EXPECT_EQ(acpi.tables.size(), 1u);
  ExpectTableImageMatchesTheScreen();
  EXPECT_EQ(gLogoScreenWidth, 1024u);
  EXPECT_EQ(gLogoScreenHeight, 768u);
}

// Another display mode draws the logo as it is, centred a little above the middle, and
// publishes nothing; a logo that is missing or cannot be decoded leaves the text POST screen to
// show the messages.
TEST_F(QuietBootScreenTest, OtherModesAndBrokenLogos) {
  FakeAcpiTables acpi;
  UseDisplayMode(1);
  volume.Add(kQuietBootLogoFile, EFI_SECTION_RAW, Logo(80, 40));
  DrawPostScreen();
  EXPECT_EQ(gLogoKeepMode, 0);
  EXPECT_EQ(gLogoBounds.Left, 472u);
  EXPECT_EQ(gLogoBounds.Top, 273u);
  EXPECT_EQ(gBgrtTable, nullptr);
  EXPECT_EQ(gQuietBootActive, 1);

  std::vector<UINT8> truncated = Logo(80, 40);
  truncated.resize(truncated.size() - 100);
  volume.Add(kQuietBootLogoFile, EFI_SECTION_RAW, truncated);
  UseDisplayMode(2);
  const UINT64 mark = platform.Memory().Mark();
  DrawPostScreen();
  EXPECT_EQ(gQuietBootActive, 0);
  EXPECT_EQ(gBgrtTable, nullptr);
  EXPECT_TRUE(acpi.tables.empty());
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);

  gQuietBootActive = 1;
  volume.Add(kQuietBootLogoFile, EFI_SECTION_FREEFORM_SUBTYPE_GUID, Logo(80, 40));  // no RAW section now
  volume.Add(kQuietBootLogoFile, EFI_SECTION_RAW, {});
  DrawPostScreen();
  EXPECT_EQ(gQuietBootActive, 0);
}

struct BADGING {
  EFI_OEM_BADGING_PROTOCOL Protocol;
  std::vector<UINT8> Image;
};

// One image, 16 and 8 pixels in from the bottom-right corner.
EFI_STATUS EFIAPI GetBadgingImage(EFI_OEM_BADGING_PROTOCOL* self, UINT32* instance, EFI_BADGING_FORMAT* format,
                                  UINT8** data, UINTN* size, EFI_BADGING_DISPLAY_ATTRIBUTE* attribute, UINTN* x,
                                  UINTN* y) {
  if ((*instance)++ > 0) return EFI_NOT_FOUND;
  const auto& image = reinterpret_cast<BADGING*>(self)->Image;
  *data = static_cast<UINT8*>(PoolDuplicate(image.data(), image.size()));
  *size = image.size();
  *format = EfiBadgingFormatBMP;
  *attribute = EfiBadgingDisplayAttributeRightBottom;
  *x = 16;
  *y = 8;
  return EFI_SUCCESS;
}

// A badging driver's images join the logo; the table covers both.
TEST_F(QuietBootScreenTest, BadgingImagesAreDrawnWhereTheirAttributesSay) {
  BADGING badging{{GetBadgingImage}, MakeBmp(20, 10, [](UINT32, UINT32) { return kAccent; })};
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(
      gBS->InstallProtocolInterface(&handle, &EFI_OEM_BADGING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &badging.Protocol),
      EFI_SUCCESS);
  FakeAcpiTables acpi;
  UseDisplayMode(2);
  volume.Add(kQuietBootLogoFile, EFI_SECTION_RAW, MakeBmp(80, 40, [](UINT32, UINT32) { return kWhite; }));
  DrawPostScreen();
  EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(1024 - 16 - 1, 768 - 8 - 1), kAccent));
  EXPECT_EQ(gLogoBounds.Right, 1024u - 16u);
  EXPECT_EQ(gLogoBounds.Bottom, 768u - 8u);
  ExpectTableImageMatchesTheScreen();
}

}  // namespace
