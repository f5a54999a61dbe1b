#include "textui/logo/jpeg_logo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/pool.h"
#include "tests/host/textui/logo/logo_images.h"
#include "tests/platform/platform.h"

namespace {

struct DECODED_JPEG {
  EFI_STATUS Status;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Blt = nullptr;
  UINTN BltSize = 0;
  UINTN Height = 0;
  UINTN Width = 0;
  UINT32 ImageWidth = 0;
};

DECODED_JPEG Decode(const std::vector<UINT8>& file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer = nullptr,
                    UINTN bufferSize = 0) {
  DECODED_JPEG result{};
  result.Blt = buffer;
  result.BltSize = bufferSize;
  result.Status = ConvertJpegToBlt(file.data(), file.size(), &result.Blt, &result.BltSize, &result.Height,
                                   &result.ImageWidth, &result.Width);
  return result;
}

// How far a pixel may be from ImageMagick's decode, per channel. Ours rounds down at every step
// of its inverse DCT and takes a little more red from Cr; a fault in the tables, the order of
// the coefficients, the predictions or the chroma sampling is off by far more.
constexpr int kLargestDifference = 20;
constexpr double kMeanDifference = 2.5;

TEST(ConvertJpegToBlt, DecodesCjpegFilesCloseToImageMagick) {
  Platform platform;
  struct EXPECTED {
    const char* Name;
    UINTN BltSize;
  };
  const EXPECTED files[] = {
      {"yuv444", 100 * 50 * 4},         // with optimised Huffman tables
      {"yuv420", 100 * 50 * 4},         // decoded as 112 x 64, then cropped
      {"restart", 100 * 50 * 4},        // a restart marker every three units
      {"yuv420_128x64", 128 * 64 * 4},  // whole units: the padded buffer as it is
  };
  for (const EXPECTED& expected : files) {
    SCOPED_TRACE(expected.Name);
    const UINT64 mark = platform.Memory().Mark();
    const DECODED_JPEG jpeg = Decode(ReadLogoImage(std::string(expected.Name) + ".jpg"));
    ASSERT_EQ(jpeg.Status, EFI_SUCCESS);
    const REFERENCE_IMAGE reference = ReadReference(std::string(expected.Name) + ".ppm");
    EXPECT_EQ(jpeg.Width, reference.Width);
    EXPECT_EQ(jpeg.ImageWidth, reference.Width);
    EXPECT_EQ(jpeg.Height, reference.Height);
    EXPECT_EQ(jpeg.BltSize, expected.BltSize);
    const PIXEL_DIFFERENCE difference = CompareWithReference(jpeg.Blt, jpeg.Width, reference);
    EXPECT_LE(difference.Largest, kLargestDifference);
    EXPECT_LE(difference.Mean, kMeanDifference);
    FreePool(jpeg.Blt);
    EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
  }
}

}  // namespace
