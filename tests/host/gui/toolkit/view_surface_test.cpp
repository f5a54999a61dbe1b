// View surfaces draw into their own cleared pixels; the frosted-glass blur matches a plain
// average of averages, edges included, on buffers smaller and larger than its window.
#include "gui/toolkit/view_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/platform/platform.h"

namespace {

// The blur computed the slow way: for each pixel, the truncated mean of 21 clamped neighbours
// along the row, then of 21 such means along the column.
std::vector<UINT32> SlowBlur(const std::vector<UINT32>& pixels, INT32 width, INT32 height) {
  const auto channel = [](UINT32 pixel, int shift) { return static_cast<INT32>(pixel >> shift & 0xFF); };
  std::vector<UINT32> result(pixels.size());
  for (INT32 y = 0; y < height; ++y) {
    for (INT32 x = 0; x < width; ++x) {
      UINT32 out = 0xFF000000u;
      for (int shift : {16, 8, 0}) {
        INT32 sum = 0;
        for (INT32 dy = -10; dy <= 10; ++dy) {
          const INT32 row = std::clamp(y + dy, 0, height - 1);
          INT32 rowSum = 0;
          for (INT32 dx = -10; dx <= 10; ++dx) {
            rowSum += channel(pixels[static_cast<size_t>(row * width + std::clamp(x + dx, 0, width - 1))], shift);
          }
          sum += rowSum / 21;
        }
        out |= static_cast<UINT32>(sum / 21) << shift;
      }
      result[static_cast<size_t>(y * width + x)] = out;
    }
  }
  return result;
}

}  // namespace

TEST(AllocViewSurface, GivesACanvasOverClearedPixelsAndNoneForNoArea) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  VIEW_SURFACE* surface = AllocViewSurface(10, 10);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Bitmap.getPixels(), surface->Pixels);
  EXPECT_EQ(surface->Bitmap.rowBytes(), 40u);
  EXPECT_TRUE(std::all_of(surface->Pixels, surface->Pixels + 100, [](UINT32 pixel) { return pixel == 0; }));

  SkPaint paint;
  paint.setColor(0xFF20A060);
  surface->Canvas->drawRect(SkRect::MakeXYWH(2, 3, 4, 5), paint);
  EXPECT_EQ(surface->Pixels[3 * 10 + 2], 0xFF20A060u);
  EXPECT_EQ(surface->Pixels[7 * 10 + 5], 0xFF20A060u);
  EXPECT_EQ(surface->Pixels[8 * 10 + 5], 0u);
  EXPECT_EQ(surface->Pixels[3 * 10 + 6], 0u);
  FreeViewSurface(surface);
  EXPECT_EQ(platform.Memory().DescribeLive(mark), "");

  for (const auto& [width, height] : {std::pair{0, 10}, {10, 0}, {-4, 10}, {10, -1}}) {
    EXPECT_EQ(AllocViewSurface(width, height), nullptr) << width << " x " << height;
  }
  FreeViewSurface(nullptr);
}

TEST(BoxBlur21, IsTheAverageOfRowAveragesWithEdgesRepeated) {
  Platform platform;
  const struct {
    INT32 Width;
    INT32 Height;
  } sizes[] = {{1, 1}, {7, 3}, {40, 25}, {5, 30}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.Width << " x " << size.Height);
    std::vector<UINT32> pixels(static_cast<size_t>(size.Width * size.Height));
    UINT32 seed = 12345;
    for (UINT32& pixel : pixels) pixel = seed = seed * 1103515245u + 12345u;  // any alpha too
    const std::vector<UINT32> expected = SlowBlur(pixels, size.Width, size.Height);
    ASSERT_TRUE(BoxBlur21(pixels.data(), size.Width, size.Height));
    EXPECT_EQ(pixels, expected);
  }
}

TEST(BoxBlur21, KeepsAUniformColourOpaqueAndTruncatesEachPass) {
  Platform platform;
  std::vector<UINT32> uniform(30 * 30, 0x12C08040u);
  ASSERT_TRUE(BoxBlur21(uniform.data(), 30, 30));
  EXPECT_TRUE(std::all_of(uniform.begin(), uniform.end(), [](UINT32 pixel) { return pixel == 0xFFC08040u; }));

  // One white pixel: 255 / 21 = 12 along its row, then 12 / 21 = 0.
  std::vector<UINT32> dot(41 * 41, 0xFF000000u);
  dot[20 * 41 + 20] = 0xFFFFFFFFu;
  ASSERT_TRUE(BoxBlur21(dot.data(), 41, 41));
  EXPECT_EQ(dot[20 * 41 + 20], 0xFF000000u);

  // A white column fills the window vertically: 12 in every row within reach of it.
  std::vector<UINT32> column(41 * 5, 0xFF000000u);
  for (int y = 0; y < 5; ++y) column[static_cast<size_t>(y * 41 + 20)] = 0xFFFFFFFFu;
  ASSERT_TRUE(BoxBlur21(column.data(), 41, 5));
  EXPECT_EQ(column[2 * 41 + 10], 0xFF0C0C0Cu);
  EXPECT_EQ(column[2 * 41 + 30], 0xFF0C0C0Cu);
  EXPECT_EQ(column[2 * 41 + 9], 0xFF000000u);
}
