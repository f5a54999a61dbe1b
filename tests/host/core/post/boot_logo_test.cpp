#include "core/post/boot_logo.h"

#include <gtest/gtest.h>

#include <vector>

#include "boot/platform/platform_handlers.h"
#include "core/startup/console_arrival.h"
#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/post/logo_fixture.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kRed = {0x00, 0x00, 0xFF, 0x00};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBlue = {0xFF, 0x00, 0x00, 0x00};

class BootLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GiveDisplayADevicePath();
    gGraphicsOutput = platform.Graphics().Protocol();
  }
  void UseMode(UINT32 mode) { ASSERT_EQ(gGraphicsOutput->SetMode(gGraphicsOutput, mode), EFI_SUCCESS); }

  // A red image whose first column is blue, so that a cut on the left shows.
  static std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Image(UINTN width, UINTN height) {
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels(width * height, kRed);
    for (UINTN row = 0; row < height; ++row) pixels[row * width] = kBlue;
    return pixels;
  }
  // Where the image landed: the bounds that tracking recorded.
  static LOGO_BOUNDS Drawn(UINT32 mode, UINTN width, UINTN height, UINTN offsetX = 0, UINTN offsetY = 0) {
    auto pixels = Image(width, height);
    gLogoBoundsState = 1;
    LogoBltAt(pixels.data(), mode, width, height, offsetX, offsetY, width);
    return gLogoBounds;
  }

  Platform platform;
};

TEST_F(BootLogoTest, PlacementModes) {
  struct CASE {
    UINT32 Mode;
    UINT32 ScreenMode;
    UINTN Width, Height, OffsetX, OffsetY;
    UINTN Left, Top;
  };
  const CASE cases[] = {
      {LOGO_CENTRE, 4, 1000, 500, 0, 0, 460, 290},  // wider than 40% of 1920: centred
      {LOGO_CENTRE, 2, 300, 200, 0, 0, 362, 193},   // small: centred at 38.2% of the height
      {LOGO_AT_OFFSET, 2, 10, 10, 30, 40, 30, 40},      {LOGO_TOP_RIGHT, 2, 100, 50, 20, 10, 904, 10},
      {LOGO_BOTTOM_CENTRE, 2, 100, 50, 0, 8, 462, 710}, {LOGO_LEFT_MIDDLE, 2, 100, 51, 5, 0, 5, 358},
  };
  for (const CASE& c : cases) {
    UseMode(c.ScreenMode);
    const LOGO_BOUNDS b = Drawn(c.Mode, c.Width, c.Height, c.OffsetX, c.OffsetY);
    EXPECT_EQ(b.Left, c.Left) << "mode " << c.Mode;
    EXPECT_EQ(b.Top, c.Top) << "mode " << c.Mode;
    EXPECT_EQ(b.Right - b.Left, c.Width) << "mode " << c.Mode;
  }
}

// A logo wider than the screen, centred, starts left of it: it is cut on both sides and its
// source starts as many pixels in.
TEST_F(BootLogoTest, LogoReachingPastTheScreenIsCutOnEverySide) {
  UseMode(0);  // 640 x 480
  const LOGO_BOUNDS b = Drawn(LOGO_TOP_CENTRE, 700, 100, 0, 420);
  EXPECT_EQ(b.Left, 0u);
  EXPECT_EQ(b.Right, 640u);
  EXPECT_EQ(b.Bottom, 480u);
  EXPECT_EQ(platform.Graphics().Pixel(0, 450).Blue, 0u) << "the blue first column lies 30 pixels off the screen";
  EXPECT_EQ(platform.Graphics().Pixel(0, 450).Red, 0xFFu);
  EXPECT_EQ(platform.Graphics().CountPixels(kRed), 640u * 60u);

  const UINT64 blts = platform.Graphics().BltCount();
  auto pixels = Image(4, 4);
  LogoBltAt(pixels.data(), LOGO_AT_OFFSET, 0, 4, 0, 0, 4);    // empty
  LogoBltAt(pixels.data(), LOGO_AT_OFFSET, 4, 4, 640, 0, 4);  // wholly off the screen
  LogoBltAt(pixels.data(), LOGO_TOP_RIGHT, 4, 4, 700, 0, 4);  // wholly left of it
  EXPECT_EQ(platform.Graphics().BltCount(), blts);
}

TEST_F(BootLogoTest, OverrideAndBoundsTracking) {
  UseMode(2);
  gLogoPlacementOverride = {1, 100, 50, 20, 10};
  LOGO_BOUNDS b = Drawn(LOGO_AT_OFFSET, 300, 300, 5, 5);
  EXPECT_EQ(b.Left, 100u);
  EXPECT_EQ(b.Bottom - b.Top, 10u) << "the override's size";
  gLogoPlacementOverride = {};

  auto pixels = Image(10, 10);
  LogoBltAt(pixels.data(), LOGO_AT_OFFSET, 10, 10, 500, 600, 10);  // widens: state is 2 now
  UINTN x = 0, y = 0, width = 0, height = 0;
  LogoTrackBounds(&x, &y, &width, &height, FALSE);
  EXPECT_EQ(x, 100u);
  EXPECT_EQ(y, 50u);
  EXPECT_EQ(width, 410u);
  EXPECT_EQ(height, 560u);
  EXPECT_EQ(gLogoBoundsState, 3);

  gLogoBoundsState = 0;  // tracking off: nothing changes
  LogoBltAt(pixels.data(), LOGO_AT_OFFSET, 10, 10, 0, 0, 10);
  EXPECT_EQ(gLogoBounds.Left, 100u);
}

// The left half red, the right half blue: a drawing with the wrong row length shears it.
std::vector<UINT8> HalvesBmp(UINT32 width, UINT32 height) {
  return MakeBmp(width, height, [width](UINT32 x, UINT32) { return x < width / 2 ? kRed : kBlue; });
}

TEST_F(BootLogoTest, DrawImageRefusesWhatItCannotDecode) {
  const std::vector<UINT8> truncated = [] {
    auto bmp = HalvesBmp(40, 40);
    bmp.resize(bmp.size() / 2);
    return bmp;
  }();
  const std::vector<std::vector<UINT8>> images = {{}, {'G', 'I', 'F', '8'}, {0xFF}, {0xFF, 0xD8, 0xFF}, truncated};
  for (const auto& image : images) {
    UINTN width = 7, height = 7;
    EXPECT_EQ(LogoDrawImage(image.data(), image.size(), LOGO_CENTRE, 0, 0, FALSE, &width, &height), EFI_UNSUPPORTED);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
  }
  EXPECT_EQ(platform.Graphics().BltCount(), 0u);
}

// Kept in the current mode, a tracked logo is scaled into 40% of the screen: 200 x 100 on
// 1024 x 768 becomes 409 x 204, its top at 768 x 0.382 - 102.
TEST_F(BootLogoTest, ScaledLogoIsDrawnWithItsOwnRowLengthAboveTheMiddle) {
  UseMode(2);
  gLogoKeepMode = 1;
  gLogoBoundsState = 1;
  const auto bmp = HalvesBmp(200, 100);
  UINTN width = 0, height = 0;
  ASSERT_EQ(LogoDrawImage(bmp.data(), bmp.size(), LOGO_TOP_CENTRE, 0, 0, TRUE, &width, &height), EFI_SUCCESS);
  EXPECT_EQ(width, 200u);
  EXPECT_EQ(gLogoBounds.Left, 307u);
  EXPECT_EQ(gLogoBounds.Top, 191u);
  EXPECT_EQ(gLogoBounds.Right - gLogoBounds.Left, 409u);
  EXPECT_EQ(gLogoBounds.Bottom - gLogoBounds.Top, 204u);
  EXPECT_EQ(platform.Graphics().SetModeCount(), 1u) << "the mode is kept";
  for (const UINT32 row : {191u, 290u, 394u}) {
    EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(308, row), kRed)) << row;
    EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(714, row), kBlue)) << row;
  }
  EXPECT_EQ(gLogoScreenWidth, 1024u);
  EXPECT_EQ(gLogoScreenHeight, 768u);
}

// Without keeping the mode, a logo larger than the screen is drawn only after the mode that
// suits it is set.
TEST_F(BootLogoTest, LargeLogoNeedsTheModeAdjusted) {
  UseMode(2);
  gLogoKeepMode = 0;
  const auto bmp = HalvesBmp(1200, 900);
  UINTN width = 0, height = 0;
  ASSERT_EQ(LogoDrawImage(bmp.data(), bmp.size(), LOGO_CENTRE, 0, 0, FALSE, &width, &height), EFI_SUCCESS);
  EXPECT_EQ(platform.Graphics().BltCount(), 0u);
  ASSERT_EQ(LogoDrawImage(bmp.data(), bmp.size(), LOGO_CENTRE, 0, 0, TRUE, &width, &height), EFI_SUCCESS);
  EXPECT_EQ(platform.Graphics().Width(), 1280u);
  EXPECT_EQ(gLogoScreenWidth, 1280u);
  EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(40, 62), kRed));
  EXPECT_TRUE(SamePixel(platform.Graphics().Pixel(1239, 961), kBlue));
}

// Three pixels a row: 9 bytes of pixels and 3 of padding; the image size field counts
// (3 + 3) x 3 bytes a row.
TEST_F(BootLogoTest, CaptureIsABottomUpBitmapWithPaddedRows) {
  UseMode(0);
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels = {kRed, kBlue, kRed, kBlue, kBlue, kRed};
  EXPECT_EQ(LogoCaptureAsBmp(), nullptr) << "nothing tracked yet";
  gLogoBoundsState = 1;
  LogoBltAt(pixels.data(), LOGO_AT_OFFSET, 3, 2, 10, 20, 3);
  const PoolPtr<UINT8> bmp(LogoCaptureAsBmp());
  ASSERT_TRUE(bmp);
  auto field = [&](UINTN at) {
    UINT32 value = 0;
    std::memcpy(&value, bmp.Get() + at, 4);
    return value;
  };
  EXPECT_EQ(bmp.Get()[0], 'B');
  EXPECT_EQ(field(2), 36u + 54u);
  EXPECT_EQ(field(10), 54u);
  EXPECT_EQ(field(18), 3u);
  EXPECT_EQ(field(22), 2u);
  EXPECT_EQ(field(34), 36u);
  const UINT8 expected[] = {0xFF, 0, 0,    0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0,   // the bottom row first
                            0,    0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0};  // blue, green, red
  EXPECT_EQ(std::memcmp(bmp.Get() + 54, expected, sizeof(expected)), 0);
  EXPECT_GE(platform.Memory().LiveBlocks().back().Size, 0x400000u);
}

UINT8 Sum(const std::vector<UINT8>& bytes) {
  UINT8 sum = 0;
  for (const UINT8 b : bytes) sum = static_cast<UINT8>(sum + b);
  return sum;
}

TEST_F(BootLogoTest, BootLogoTableIsPublishedInvalidatedAndRemoved) {
  BgrtPublish(0x1234, 1, 2, TRUE);
  EXPECT_EQ(gBgrtTable, nullptr) << "no ACPI Table protocol";

  FakeAcpiTables acpi;
  auto* image = static_cast<UINT8*>(PoolAlloc(16));
  BgrtPublish(reinterpret_cast<UINTN>(image), 307, 191, TRUE);
  ASSERT_NE(gBgrtTable, nullptr);
  ASSERT_EQ(acpi.tables.count(gBgrtTableKey), 1u);
  const std::vector<UINT8> installed = acpi.tables[gBgrtTableKey];
  ASSERT_EQ(installed.size(), 56u);
  BGRT_TABLE table;
  std::memcpy(&table, installed.data(), sizeof(table));
  EXPECT_EQ(std::memcmp(table.Signature, "BGRT", 4), 0);
  EXPECT_EQ(std::memcmp(table.OemId, "KORVEN", 6), 0);
  EXPECT_EQ(table.Revision, 1);
  EXPECT_EQ(table.Version, 1);
  EXPECT_EQ(table.Status, kBgrtStatusDisplayed);
  EXPECT_EQ(table.ImageAddress, reinterpret_cast<UINTN>(image));
  EXPECT_EQ(table.ImageOffsetX, 307u);
  EXPECT_EQ(table.ImageOffsetY, 191u);
  EXPECT_EQ(Sum(installed), 0);

  // The firmware's copy learns of the change only by a new install.
  InvalidateBgrtStatus();
  ASSERT_EQ(acpi.tables.size(), 1u);
  const std::vector<UINT8> reinstalled = acpi.tables.begin()->second;
  EXPECT_EQ(acpi.tables.begin()->first, gBgrtTableKey);
  EXPECT_EQ(reinstalled[kBgrtStatusOffset], 0);
  EXPECT_EQ(Sum(reinstalled), 0);

  const void* copy = gBgrtTable;
  RemoveBgrtTable();
  EXPECT_TRUE(acpi.tables.empty());
  EXPECT_EQ(gBgrtTable, nullptr);
  EXPECT_EQ(gBgrtTableKey, 0u);
  for (const PLATFORM_MEMORY_BLOCK& block : platform.Memory().LiveBlocks()) {
    EXPECT_NE(block.Address, image) << "the logo image is freed";
    EXPECT_NE(block.Address, copy) << "the table copy is freed";
  }
  RemoveBgrtTable();  // nothing left to remove
}

}  // namespace
