// The front end's image decoders: the factory's choice by content, JPEG, PNG and bitmaps
// decoded into bitmaps that a raster canvas draws, and damaged images refused without a trace.
#include "gui/toolkit/image_decoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "SkCanvas.h"
#include "core/support/pool.h"
#include "tests/host/textui/logo/logo_images.h"
#include "tests/platform/platform.h"
#include "textui/logo/jpeg_logo.h"

namespace {

std::unique_ptr<CImageDecoder> Pick(const std::vector<UINT8>& image) {
  return std::unique_ptr<CImageDecoder>(ImageDecoderFactory(image));
}

// The bitmap drawn at (0, 0) onto a black raster surface of its size, as 0xAARRGGBB pixels.
std::vector<UINT32> DrawOnBlack(const SkBitmap& bitmap) {
  const SkImageInfo info = SkImageInfo::MakeN32Premul(bitmap.width(), bitmap.height());
  std::vector<UINT32> pixels(static_cast<size_t>(bitmap.width()) * bitmap.height());
  std::unique_ptr<SkCanvas> canvas(SkCanvas::NewRasterDirect(info, pixels.data(), info.minRowBytes()));
  canvas->clear(SK_ColorBLACK);
  canvas->drawBitmap(bitmap, 0, 0);
  return pixels;
}

PIXEL_DIFFERENCE CompareDrawn(const SkBitmap& bitmap, const REFERENCE_IMAGE& reference) {
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> blt;
  for (UINT32 pixel : DrawOnBlack(bitmap)) {
    blt.push_back({static_cast<UINT8>(pixel), static_cast<UINT8>(pixel >> 8), static_cast<UINT8>(pixel >> 16), 0});
  }
  return CompareWithReference(blt.data(), static_cast<UINTN>(bitmap.width()), reference);
}

void PngAppend(png_structp png, png_bytep bytes, png_size_t count) {
  auto* out = static_cast<std::vector<UINT8>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + count);
}
void PngFlush(png_structp) {}

// An RGBA PNG of one row.
std::vector<UINT8> EncodePngRow(const std::vector<UINT32>& rgba) {
  std::vector<UINT8> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngAppend, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgba.size()), 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<UINT8> row;
  for (UINT32 pixel : rgba) {
    for (int shift : {24, 16, 8, 0}) row.push_back(static_cast<UINT8>(pixel >> shift));
  }
  png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Replaces the first segment with code from by code to (same length).
std::vector<UINT8> RenameSegment(std::vector<UINT8> jpeg, UINT8 from, UINT8 to) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == from) {
      jpeg[i + 1] = to;
      return jpeg;
    }
  }
  ADD_FAILURE() << "no segment " << int{from};
  return jpeg;
}

}  // namespace

TEST(ImageDecoderFactory, PicksTheDecoderByContentAndDefaultsToBitmaps) {
  Platform platform;
  const struct {
    const char* Name;
    std::vector<UINT8> Image;
    IMAGE_FORMAT Format;
  } cases[] = {
      {"png", EncodePngRow({0xFF0000FF}), IMAGE_FORMAT_PNG},
      {"jpeg", ReadLogoImage("yuv444.jpg"), IMAGE_FORMAT_JPEG},
      {"bitmap", ReadLogoImage("rgb24.bmp"), IMAGE_FORMAT_BMP},
      {"text", {'h', 'e', 'l', 'l', 'o'}, IMAGE_FORMAT_BMP},
      {"two jpeg bytes", {0xFF, 0xD8}, IMAGE_FORMAT_BMP},
      {"nothing", {}, IMAGE_FORMAT_BMP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<CImageDecoder> decoder = Pick(c.Image);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->GetFormat(), c.Format);
  }
  // What is no bitmap is refused by the default decoder.
  SkBitmap bitmap;
  EXPECT_FALSE(Pick({'h', 'e', 'l', 'l', 'o'})->OnDecode(std::vector<UINT8>{'h', 'e', 'l', 'l', 'o'}, bitmap));
  EXPECT_TRUE(bitmap.isNull());
}

TEST(CJpegImageDecoder, DecodesJfifImagesAtTheirOwnSize) {
  Platform platform;
  for (const char* name : {"yuv444", "yuv420", "yuv420_128x64"}) {
    SCOPED_TRACE(name);
    const UINT64 mark = platform.Memory().Mark();
    const std::vector<UINT8> jpeg = ReadLogoImage(std::string(name) + ".jpg");
    const REFERENCE_IMAGE reference = ReadReference(std::string(name) + ".ppm");
    SkBitmap bitmap;
    ASSERT_TRUE(Pick(jpeg)->OnDecode(jpeg, bitmap));
    EXPECT_EQ(static_cast<UINTN>(bitmap.width()), reference.Width);
    EXPECT_EQ(static_cast<UINTN>(bitmap.height()), reference.Height);
    EXPECT_TRUE(bitmap.isOpaque());
    const PIXEL_DIFFERENCE difference = CompareDrawn(bitmap, reference);
    EXPECT_LE(difference.Largest, 20);
    EXPECT_LE(difference.Mean, 2.5);
    EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
  }
}

TEST(CJpegImageDecoder, RefusesWhatItCannotReadInFullAndKeepsNothing) {
  Platform platform;
  const std::vector<UINT8> good = ReadLogoImage("yuv420.jpg");
  const std::vector<UINT8> restart = ReadLogoImage("restart.jpg");
  const struct {
    const char* Name;
    std::vector<UINT8> Image;
  } cases[] = {
      {"no JFIF segment", RenameSegment(good, 0xE0, 0xE1)},
      {"a restart interval", restart},
      {"no baseline frame", RenameSegment(good, 0xC0, 0xC1)},
      {"cut in the tables", std::vector<UINT8>(good.begin(), good.begin() + 200)},
      {"cut in the scan", std::vector<UINT8>(good.begin(), good.end() - good.size() / 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const UINT64 mark = platform.Memory().Mark();
    std::unique_ptr<CImageDecoder> decoder = Pick(c.Image);
    ASSERT_EQ(decoder->GetFormat(), IMAGE_FORMAT_JPEG);
    SkBitmap bitmap;
    EXPECT_FALSE(decoder->OnDecode(c.Image, bitmap));
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
  }
  // The logo decoder reads restart markers; this one does not.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* blt = nullptr;
  UINTN bltSize = 0, height = 0, width = 0;
  ASSERT_EQ(ConvertJpegToBlt(restart.data(), restart.size(), &blt, &bltSize, &height, nullptr, &width), EFI_SUCCESS);
  FreePool(blt);
}

TEST(CPngImageDecoder, PremultipliesTranslucentPixelsAndRefusesACutFile) {
  Platform platform;
  // RGBA: opaque red, half green, clear blue.
  const std::vector<UINT8> png = EncodePngRow({0xFF0000FF, 0x00FF0080, 0x0000FF00});
  SkBitmap bitmap;
  ASSERT_TRUE(Pick(png)->OnDecode(png, bitmap));
  ASSERT_EQ(bitmap.width(), 3);
  EXPECT_EQ(*bitmap.getAddr32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(*bitmap.getAddr32(1, 0), 0x80008000u);
  EXPECT_EQ(*bitmap.getAddr32(2, 0), 0x00000000u);
  // Blended over black, half green shows as half green.
  EXPECT_EQ(DrawOnBlack(bitmap)[1], 0xFF008000u);

  const std::vector<UINT8> cut(png.begin(), png.end() - 20);
  SkBitmap none;
  EXPECT_FALSE(Pick(cut)->OnDecode(cut, none));
  EXPECT_TRUE(none.isNull());
}

TEST(CBmpImageDecoder, DecodesBitmapsAndRefusesAHugeClaim) {
  Platform platform;
  for (const char* name : {"rgb24", "palette8", "mono1"}) {
    SCOPED_TRACE(name);
    const std::vector<UINT8> bmp = ReadLogoImage(std::string(name) + ".bmp");
    SkBitmap bitmap;
    ASSERT_TRUE(Pick(bmp)->OnDecode(bmp, bitmap));
    EXPECT_EQ(CompareDrawn(bitmap, ReadReference(std::string(name) + ".ppm")).Largest, 0);
  }
  std::vector<UINT8> huge = ReadLogoImage("rgb24.bmp");
  Put32(huge, 18, 60000);
  Put32(huge, 22, 60000);
  const UINT64 mark = platform.Memory().Mark();
  SkBitmap bitmap;
  EXPECT_FALSE(Pick(huge)->OnDecode(huge, bitmap));
  EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
}
