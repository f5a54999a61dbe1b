#include "core/post/boot_logo.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/startup/console_arrival.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kRed = {0x00, 0x00, 0xFF, 0x00};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBlue = {0xFF, 0x00, 0x00, 0x00};

class BootLogoTest : public ::testing::Test {
 protected:
  void SetUp() override { gGraphicsOutput = platform.Graphics().Protocol(); }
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

}  // namespace
