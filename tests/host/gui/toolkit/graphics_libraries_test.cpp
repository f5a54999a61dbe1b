// The graphics libraries as the product builds them: Skia draws text in every script of the
// strings with the built-in font through FreeType, and libpng writes and reads PNG, refusing a
// damaged one through its error recovery.
#include <ft2build.h>
#include <gtest/gtest.h>
#include <png.h>
#include FT_FREETYPE_H

#include <vector>

#include "SkCanvas.h"
#include "SkStream.h"
#include "SkSurface.h"
#include "SkTypeface.h"
#include "gui/toolkit/builtin_font.h"
#include "tests/platform/platform.h"

namespace {

constexpr int kWidth = 420;
constexpr int kBand = 40;

struct Pixels {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Data;  // premultiplied BGRA as the raster surface keeps it
};

void PngAppend(png_structp png, png_bytep bytes, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + count);
}

void PngFlush(png_structp) {}

std::vector<uint8_t> EncodePng(const Pixels& pixels) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngAppend, PngFlush);
  png_set_IHDR(png, info, pixels.Width, pixels.Height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < pixels.Height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels.Data[static_cast<size_t>(y) * pixels.Width]));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct PngInput {
  const std::vector<uint8_t>* Bytes;
  size_t Position;
};

void PngTake(png_structp png, png_bytep bytes, png_size_t count) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > input->Bytes->size() - input->Position) png_error(png, "read past the end");
  memcpy(bytes, input->Bytes->data() + input->Position, count);
  input->Position += count;
}

// Decodes to BGRA; false when libpng refuses the data.
bool DecodePng(const std::vector<uint8_t>& bytes, Pixels* out) {
  PngInput input = {&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, PngTake);
  png_read_info(png, info);
  png_set_bgr(png);
  out->Width = static_cast<int>(png_get_image_width(png, info));
  out->Height = static_cast<int>(png_get_image_height(png, info));
  out->Data.assign(static_cast<size_t>(out->Width) * out->Height, 0);
  for (int y = 0; y < out->Height; ++y) {
    png_read_row(png, reinterpret_cast<png_bytep>(&out->Data[static_cast<size_t>(y) * out->Width]), nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

sk_sp<SkTypeface> BuiltinTypeface() {
  return sk_sp<SkTypeface>(
      SkTypeface::CreateFromStream(new SkMemoryStream(gBuiltinFontData, gBuiltinFontDataSize, false)));
}

size_t Length(const char16_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

Pixels Snapshot(SkSurface* surface) {
  Pixels pixels;
  SkPixmap map;
  EXPECT_TRUE(surface->peekPixels(&map));
  pixels.Width = map.width();
  pixels.Height = map.height();
  for (int y = 0; y < map.height(); ++y) {
    for (int x = 0; x < map.width(); ++x) pixels.Data.push_back(*map.addr32(x, y));
  }
  return pixels;
}

const char16_t* const kScripts[] = {u"Einstellungen: Sécurité", u"Утилита настройки", u"设置实用程序", u"設定公用程式",
                                    u"セットアップユーティリティ"};

}  // namespace

TEST(GraphicsLibraries, TextOfEveryScriptDrawsInItsColourWithTheBuiltInFont) {
  Platform platform;  // the font engine takes its memory from the pool
  sk_sp<SkTypeface> face = BuiltinTypeface();
  ASSERT_TRUE(face);
  constexpr int kLines = sizeof(kScripts) / sizeof(kScripts[0]);
  sk_sp<SkSurface> surface = SkSurface::MakeRasterN32Premul(kWidth, kBand * kLines);
  SkCanvas* canvas = surface->getCanvas();
  canvas->clear(SK_ColorWHITE);
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setTypeface(face);
  paint.setTextSize(24);
  paint.setTextEncoding(SkPaint::kUTF16_TextEncoding);
  paint.setColor(SK_ColorRED);

  for (int line = 0; line < kLines; ++line) {
    const size_t bytes = Length(kScripts[line]) * sizeof(char16_t);
    std::vector<uint16_t> glyphs(Length(kScripts[line]));
    paint.textToGlyphs(kScripts[line], bytes, glyphs.data());
    for (size_t i = 0; i < glyphs.size(); ++i) EXPECT_NE(glyphs[i], 0) << "line " << line << " character " << i;
    canvas->drawText(kScripts[line], bytes, 8, kBand * line + 30, paint);
  }
  // A script that the fonts do not carry has no glyphs: the check above would see a gap.
  const char16_t thai[] = u"ก";
  uint16_t missing = 1;
  paint.textToGlyphs(thai, sizeof(char16_t), &missing);
  EXPECT_EQ(missing, 0);

  const Pixels pixels = Snapshot(surface.get());
  for (int line = 0; line < kLines; ++line) {
    int red = 0;
    int other = 0;
    for (int y = kBand * line; y < kBand * (line + 1); ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = pixels.Data[static_cast<size_t>(y) * kWidth + x];
        if (p == 0xFFFFFFFF) continue;
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        (r == 0xFF && g == b) ? ++red : ++other;
      }
    }
    EXPECT_GT(red, 300) << "line " << line;
    EXPECT_EQ(other, 0) << "line " << line;
  }
  // Kept for looking at: build/host/tests/text_scripts.png.
  const std::vector<uint8_t> png = EncodePng(pixels);
  ASSERT_FALSE(png.empty());
  FILE* file = fopen("text_scripts.png", "wb");
  ASSERT_NE(file, nullptr);
  fwrite(png.data(), 1, png.size(), file);
  fclose(file);
}

TEST(GraphicsLibraries, PngRoundTripsAndDamagedDataIsRefused) {
  sk_sp<SkSurface> surface = SkSurface::MakeRasterN32Premul(64, 48);
  SkCanvas* canvas = surface->getCanvas();
  canvas->clear(0xFF204080);
  SkPaint paint;
  paint.setColor(0xFFF0C010);
  canvas->drawRect(SkRect::MakeXYWH(10, 8, 30, 20), paint);
  const Pixels drawn = Snapshot(surface.get());
  const std::vector<uint8_t> png = EncodePng(drawn);

  Pixels decoded;
  ASSERT_TRUE(DecodePng(png, &decoded));
  EXPECT_EQ(decoded.Width, 64);
  EXPECT_EQ(decoded.Height, 48);
  EXPECT_EQ(decoded.Data, drawn.Data);

  struct Damage {
    const char* What;
    std::vector<uint8_t> Bytes;
  };
  std::vector<uint8_t> flipped = png;
  flipped[png.size() / 2] ^= 0x5A;
  std::vector<Damage> damages = {
      {"a flipped byte in the image data", flipped},
      {"cut in the middle",
       std::vector<uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
      {"only the signature", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
      {"not a PNG", std::vector<uint8_t>(64, 0xAB)},
  };
  for (const Damage& damage : damages) {
    Pixels out;
    EXPECT_FALSE(DecodePng(damage.Bytes, &out)) << damage.What;
  }
}

TEST(GraphicsLibraries, FontEngineOpensFontsByNameThroughTheFileLayer) {
  Platform platform;
  const EFI_HANDLE volume = platform.FileSystems().Add(u"FONTS");
  platform.FileSystems().PutFile(volume, u"\\fonts\\copy.ttf",
                                 std::vector<UINT8>(gBuiltinFontData, gBuiltinFontData + gBuiltinFontDataSize));
  platform.FileSystems().PutFile(volume, u"\\fonts\\junk.ttf", std::vector<UINT8>(300, 0x5A));
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);

  for (const char* name : {"DroidSans.ttf", "file://fonts\\copy.ttf"}) {
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, name, 0, &face), 0) << name;
    EXPECT_GT(face->num_glyphs, 1000) << name;
    EXPECT_NE(FT_Get_Char_Index(face, U'设'), 0u) << name;
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, 16), 0);
    EXPECT_EQ(FT_Load_Char(face, U'Ж', FT_LOAD_RENDER), 0);
    EXPECT_GT(face->glyph->bitmap.rows, 8u);
    FT_Done_Face(face);
  }
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Face(library, "file://fonts\\missing.ttf", 0, &face), FT_Err_Cannot_Open_Resource);
  EXPECT_NE(FT_New_Face(library, "file://fonts\\junk.ttf", 0, &face), 0);
  EXPECT_EQ(FT_Done_FreeType(library), 0);
  EXPECT_EQ(platform.FileSystems().OpenFileCount(), 0u);
}
