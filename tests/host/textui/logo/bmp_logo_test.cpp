/*
 * Decodes sample bitmaps with ConvertBmpToBlt and compares the pixels with reference images, then
 * feeds it damaged files and a pool that fails. The output goes either to a pool block that the
 * caller must free or to a buffer the caller passes in. Each test marks the pool before a decode,
 * so that blocks left over from it can be found afterwards.
 */
#include "textui/logo/bmp_logo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/support/pool.h"
#include "tests/host/textui/logo/logo_images.h"
#include "tests/platform/platform.h"

namespace {

// Byte offsets of header fields from the start of the file, for the cases that overwrite them.
constexpr UINTN kWidthOffset = 18;
constexpr UINTN kHeightOffset = 22;
constexpr UINTN kDepthOffset = 28;
constexpr UINTN kPixelOffsetOffset = 10;

struct DECODED_BMP {
  EFI_STATUS Status;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Blt = nullptr;
  UINTN BltSize = 0;
  UINTN Height = 0;
  UINTN Width = 0;
};

// Passes a null output pointer and size 0, which makes the converter allocate the pixels. After a
// success the caller has to free Blt.
DECODED_BMP Decode(const std::vector<UINT8>& file) {
  DECODED_BMP result{};
  result.Status =
      ConvertBmpToBlt(file.data(), file.size(), &result.Blt, &result.BltSize, &result.Height, &result.Width);
  return result;
}

// Bitmap rows are padded to a multiple of four bytes: 37 pixels take 111 bytes at 24 bits, stored
// as 112, and 19 bytes at 4 bits, stored as 20. A decoder that skips the filler wrongly shifts
// every later row.
TEST(ConvertBmpToBlt, DecodesEachDepthAsImageMagickDoes) {
  Platform platform;
  // 37 pixels wide, so that every depth has filler bytes at the end of its rows.
  for (const std::string name : {"rgb24", "rgb32", "palette8", "palette4", "mono1"}) {
    SCOPED_TRACE(name);
    const UINT64 mark = platform.Memory().Mark();
    DECODED_BMP bmp = Decode(ReadLogoImage(name + ".bmp"));
    ASSERT_EQ(bmp.Status, EFI_SUCCESS);
    const REFERENCE_IMAGE reference = ReadReference(name + ".ppm");
    EXPECT_EQ(bmp.Width, reference.Width);
    EXPECT_EQ(bmp.Height, reference.Height);
    EXPECT_EQ(bmp.BltSize, reference.Width * reference.Height * 4);
    EXPECT_EQ(CompareWithReference(bmp.Blt, bmp.Width, reference).Largest, 0);
    // The fourth byte of each pixel must be 0 at every depth. ASSERT stops at the first bad pixel
    // instead of reporting hundreds.
    for (UINTN i = 0; i < bmp.Width * bmp.Height; ++i) ASSERT_EQ(bmp.Blt[i].Reserved, 0) << i;
    EXPECT_TRUE(platform.Memory().IsLivePool(bmp.Blt)) << "the pixels come from the pool";
    FreePool(bmp.Blt);
    EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
  }
}

TEST(ConvertBmpToBlt, FillsTheCallersBufferOrAsksForALargerOne) {
  Platform platform;
  const std::vector<UINT8> file = ReadLogoImage("rgb24.bmp");
  const UINTN needed = 37 * 21 * 4;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> buffer(37 * 21);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* blt = buffer.data();
  // One byte less than the 37 * 21 * 4 = 3108 needed.
  UINTN bltSize = needed - 1;
  UINTN height = 0;
  UINTN width = 0;
  EXPECT_EQ(ConvertBmpToBlt(file.data(), file.size(), &blt, &bltSize, &height, &width), EFI_BUFFER_TOO_SMALL);
  // The refused call still reports the size needed and the dimensions. The next call passes the
  // same variable, now 3108, and succeeds.
  EXPECT_EQ(bltSize, needed);
  EXPECT_EQ(width, 37u);
  EXPECT_EQ(height, 21u);

  const UINT64 mark = platform.Memory().Mark();
  ASSERT_EQ(ConvertBmpToBlt(file.data(), file.size(), &blt, &bltSize, &height, &width), EFI_SUCCESS);
  EXPECT_EQ(blt, buffer.data());
  EXPECT_EQ(bltSize, needed);
  EXPECT_EQ(CompareWithReference(blt, width, ReadReference("rgb24.ppm")).Largest, 0);
  // With a buffer from the caller, no pool block may remain after the decode.
  EXPECT_EQ(platform.Memory().LiveBlocks(mark).size(), 0u);
}

TEST(ConvertBmpToBlt, RefusesWhatItCannotReadInFullAndKeepsNothing) {
  Platform platform;
  const std::vector<UINT8> rgb24 = ReadLogoImage("rgb24.bmp");
  const std::vector<UINT8> palette8 = ReadLogoImage("palette8.bmp");
  struct HOSTILE_CASE {
    const char* Name;
    const std::vector<UINT8>& Base;
    std::function<void(std::vector<UINT8>&)> Change;
  };
  // The headers take 14 + 40 = 54 bytes, so a file cut to 40 ends inside them. A negative height
  // is how a bitmap marks rows stored from the top down.
  const HOSTILE_CASE cases[] = {
      {"empty", rgb24, [](std::vector<UINT8>& f) { f.clear(); }},
      {"headers cut short", rgb24, [](std::vector<UINT8>& f) { f.erase(f.begin() + 40, f.end()); }},
      {"not a bitmap", rgb24, [](std::vector<UINT8>& f) { f[1] = 'A'; }},
      {"run-length coded", rgb24, [](std::vector<UINT8>& f) { f = ReadLogoImage("rle8.bmp"); }},
      {"16 bits per pixel", rgb24, [](std::vector<UINT8>& f) { Put16(f, kDepthOffset, 16); }},
      {"rows top-down", rgb24, [](std::vector<UINT8>& f) { Put32(f, kHeightOffset, static_cast<UINT32>(-21)); }},
      {"no pixels", rgb24, [](std::vector<UINT8>& f) { Put32(f, kWidthOffset, 0); }},
      {"2^30 pixels", rgb24,
       [](std::vector<UINT8>& f) {
         // 0x8000 * 0x8000 is 2^30 pixels, and at four bytes each the output would be 2^32 bytes,
         // one more than 32 bits can hold.
         Put32(f, kWidthOffset, 0x8000);
         Put32(f, kHeightOffset, 0x8000);
       }},
      {"last row cut short", rgb24, [](std::vector<UINT8>& f) { f.erase(f.end() - 2, f.end()); }},
      {"pixels past the end", rgb24, [](std::vector<UINT8>& f) { Put32(f, kPixelOffsetOffset, 0xFFFFFFF0); }},
      // Ten palette entries, and later rows index up to 63 of them: found after the output exists.
      {"index past the palette", palette8,
       [](std::vector<UINT8>& f) {
         // The full palette ends at 54 + 256 * 4 = 1078 and ten entries end at 54 + 10 * 4 = 94.
         // Cutting out the bytes between them leaves the pixels intact, and the pixel offset is
         // moved to 94 to match.
         const UINTN pixels = f.size() - (1078 - 94);
         f.erase(f.begin() + 94, f.begin() + 1078);
         Put32(f, kPixelOffsetOffset, 94);
         ASSERT_EQ(f.size(), pixels);
       }},
  };
  for (const HOSTILE_CASE& hostile : cases) {
    SCOPED_TRACE(hostile.Name);
    // Works on a copy, because Base refers to a file that several cases share.
    std::vector<UINT8> file = hostile.Base;
    hostile.Change(file);
    const UINT64 mark = platform.Memory().Mark();
    const DECODED_BMP bmp = Decode(file);
    EXPECT_EQ(bmp.Status, EFI_UNSUPPORTED);
    // This holds too when the fault is found late: the output already allocated is freed and the
    // pointer stays null.
    EXPECT_EQ(bmp.Blt, nullptr);
    EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
  }
}

TEST(ConvertBmpToBlt, SaysWhenThePoolHasNoRoom) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  // Makes the first pool allocation fail. The file itself is good, so the status must tell a lack
  // of memory from a bitmap that cannot be read.
  platform.Memory().FailNth(1);
  const DECODED_BMP bmp = Decode(ReadLogoImage("rgb24.bmp"));
  EXPECT_EQ(bmp.Status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(bmp.Blt, nullptr);
  EXPECT_EQ(platform.Memory().LiveBlocks(mark).size(), 0u);
}

}  // namespace
