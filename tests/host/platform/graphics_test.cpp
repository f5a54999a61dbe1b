/*
 * Drives the platform's graphics output protocol through its ordinary calls and checks the outcome
 * on the platform's own screen object. Each test builds a Platform before it calls Gop, which goes
 * through gST and gBS. Covered are the mode table, the four Blt operations with their bounds, and
 * a saved screenshot.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kAccent = {0xFE, 0xEC, 0x1C, 0};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBand = {0x2D, 0x2C, 0x2B, 0};

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
EFI_GRAPHICS_OUTPUT_PROTOCOL* Gop() {
  void* gop = nullptr;
  EXPECT_EQ(gBS->HandleProtocol(gST->ConsoleOutHandle, &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, &gop), EFI_SUCCESS);
  return static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(gop);
}

bool Same(EFI_GRAPHICS_OUTPUT_BLT_PIXEL a, EFI_GRAPHICS_OUTPUT_BLT_PIXEL b) {
  return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

}  // namespace

TEST(PlatformGraphics, ModesAreListedAndSet) {
  Platform platform;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = Gop();
  EXPECT_EQ(gop->Mode->MaxMode, 5u);
  std::vector<UINT32> widths;
  for (UINT32 mode = 0; mode < gop->Mode->MaxMode; ++mode) {
    UINTN size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    ASSERT_EQ(gop->QueryMode(gop, mode, &size, &info), EFI_SUCCESS);
    widths.push_back(info->HorizontalResolution);
    // QueryMode hands back a pool buffer, which the caller frees.
    gBS->FreePool(info);
  }
  EXPECT_EQ(widths, (std::vector<UINT32>{640, 800, 1024, 1280, 1920}));
  UINTN size;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info;
  // Modes run from 0 to 4, so 5 is the first bad number; the two calls refuse it with different
  // codes.
  EXPECT_EQ(gop->QueryMode(gop, 5, &size, &info), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gop->SetMode(gop, 5), EFI_UNSUPPORTED);
  ASSERT_EQ(gop->SetMode(gop, 4), EFI_SUCCESS);
  EXPECT_EQ(gop->Mode->Info->VerticalResolution, 1080u);
  EXPECT_EQ(gop->Mode->FrameBufferSize, 1920u * 1080 * 4);
}

TEST(PlatformGraphics, BltDoesItsFourOperationsWithinTheScreen) {
  Platform platform;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = Gop();
  PlatformGraphics& screen = platform.Graphics();
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL fill = kAccent;
  ASSERT_EQ(gop->Blt(gop, &fill, EfiBltVideoFill, 0, 0, 10, 20, 4, 3, 0), EFI_SUCCESS);
  // The fill covers x 10 to 13 and y 20 to 22, so 4 * 3 = 12 pixels with (13, 22) as the last
  // corner.
  EXPECT_EQ(screen.CountPixels(kAccent), 12u);
  EXPECT_TRUE(Same(screen.Pixel(13, 22), kAccent));
  EXPECT_FALSE(Same(screen.Pixel(14, 22), kAccent));

  // Read a 2x2 block into the middle of a 4-pixel-wide buffer, and write the buffer back elsewhere.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> buffer(4 * 3, kBand);
  // The last argument is the buffer's row length in bytes: 4 pixels of 4 bytes. Row 1, column 1 is
  // therefore buffer[4 + 1].
  ASSERT_EQ(gop->Blt(gop, buffer.data(), EfiBltVideoToBltBuffer, 12, 21, 1, 1, 2, 2, 4 * 4), EFI_SUCCESS);
  EXPECT_TRUE(Same(buffer[4 + 1], kAccent));
  EXPECT_TRUE(Same(buffer[4 + 3], kBand));
  ASSERT_EQ(gop->Blt(gop, buffer.data(), EfiBltBufferToVideo, 0, 0, 100, 100, 4, 3, 0), EFI_SUCCESS);
  EXPECT_TRUE(Same(screen.Pixel(101, 101), kAccent));
  EXPECT_TRUE(Same(screen.Pixel(100, 100), kBand));

  // An overlapping move down by one row copies the rows from the bottom up.
  ASSERT_EQ(gop->Blt(gop, nullptr, EfiBltVideoToVideo, 10, 20, 10, 21, 4, 3, 0), EFI_SUCCESS);
  // The move keeps row 20 and adds row 23, so the block grows from 12 to 16; the other 4 are the
  // 2x2 copy near (100, 100).
  EXPECT_EQ(screen.CountPixels(kAccent), 12u + 4u + 4u);
  EXPECT_TRUE(Same(screen.Pixel(10, 23), kAccent));

  const UINT32 w = screen.Width(), h = screen.Height();
  struct CASE {
    EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation;
    UINTN SourceX, SourceY, DestinationX, DestinationY, Width, Height;
  };
  // Rectangles that cross an edge, start past the screen or have no width. In the last one y +
  // height wraps to 0, so a check on the plain sum would let it through.
  const CASE outside[] = {
      {EfiBltVideoFill, 0, 0, w - 1, 0, 2, 1},    {EfiBltVideoFill, 0, 0, 0, 0, 0, 1},
      {EfiBltVideoToBltBuffer, 0, h, 0, 0, 1, 1}, {EfiBltBufferToVideo, 0, 0, 0, h - 1, 1, 2},
      {EfiBltVideoToVideo, w - 2, 0, 0, 0, 3, 1}, {EfiBltVideoToVideo, 0, 0, 0, ~UINTN{0}, 1, 1},
  };
  for (const CASE& c : outside)
    EXPECT_EQ(gop->Blt(gop, buffer.data(), c.Operation, c.SourceX, c.SourceY, c.DestinationX, c.DestinationY, c.Width,
                       c.Height, 0),
              EFI_INVALID_PARAMETER)
        << "operation " << c.Operation;
}

TEST(PlatformGraphics, ScreenshotIsAPng) {
  Platform platform;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = Gop();
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL fill = kAccent;
  gop->Blt(gop, &fill, EfiBltVideoFill, 0, 0, 100, 100, 200, 50, 0);
  const std::string path = testing::TempDir() + "platform_screenshot.png";
  ASSERT_TRUE(platform.Graphics().SaveScreenshot(path));
  FILE* file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  UINT8 head[8] = {};
  EXPECT_EQ(fread(head, 1, sizeof(head), file), sizeof(head));
  fclose(file);
  // head[0] is skipped: a PNG signature opens with the non-ASCII byte 0x89, then the letters.
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[2], 'N');
  EXPECT_EQ(head[3], 'G');
}
