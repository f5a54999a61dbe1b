// An application that draws text in four scripts with the built-in font through Skia and
// FreeType, blurs a rounded rectangle, encodes the result as PNG with libpng, and puts the
// picture on the screen. It reports the inked pixels and the PNG size on the debug log.
#include <png.h>

#include "SkBlurMaskFilter.h"
#include "SkCanvas.h"
#include "SkData.h"
#include "SkStream.h"
#include "SkSurface.h"
#include "SkTypeface.h"
#include "core/support/format.h"
#include "gui/toolkit/builtin_font.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/protocol/graphics_output.h"
#include "uefi/runtime_services.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 200;
constexpr UINTN kHoldMicroseconds = 60 * 1000 * 1000;

// The figures, kept in a variable for whoever runs the probe.
constexpr EFI_GUID kProbeVariableGuid = {0x6A1E0C52, 0x3B7D, 0x4F0A, {0x9C, 0x21, 0x5E, 0x8D, 0x44, 0x17, 0xB2, 0x90}};
struct PROBE_FIGURES {
  UINT32 InkedPixels;
  UINT32 PngBytes;
  INT32 RowsDecoded;
  INT32 RowsOfDamagedCopy;  // -1: refused
};
static_assert(sizeof(PROBE_FIGURES) == 16);

struct PngSink {
  UINT8* Data = nullptr;
  size_t Size = 0;
  size_t Capacity = 0;
};

void PngWrite(png_structp png, png_bytep bytes, png_size_t count) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (sink->Size + count > sink->Capacity) {
    const size_t grown = (sink->Size + count) * 2;
    auto* data = static_cast<UINT8*>(realloc(sink->Data, grown));
    if (!data) png_error(png, "out of memory");
    sink->Data = data;
    sink->Capacity = grown;
  }
  memcpy(sink->Data + sink->Size, bytes, count);
  sink->Size += count;
}

void PngFlush(png_structp) {}

// Encodes the pixels; keeps the PNG in *out (the caller frees it) and returns its size.
size_t EncodePng(const SkPixmap& pixels, UINT8** out) {
  PngSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    free(sink.Data);
    return 0;
  }
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  png_set_IHDR(png, info, pixels.width(), pixels.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < pixels.height(); ++y) png_write_row(png, static_cast<png_const_bytep>(pixels.addr(0, y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  *out = sink.Data;
  return sink.Size;
}

struct PngSource {
  const UINT8* Data;
  size_t Size;
  size_t Position;
};

void PngRead(png_structp png, png_bytep bytes, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->Size - source->Position) png_error(png, "short");
  memcpy(bytes, source->Data + source->Position, count);
  source->Position += count;
}

// Decodes a whole PNG and returns the number of rows read, or -1 when libpng refused it (its
// error handler returns here through longjmp).
int DecodePng(const UINT8* data, size_t size) {
  PngSource source = {data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  UINT8* row = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    free(row);
    return -1;
  }
  png_set_read_fn(png, &source, PngRead);
  png_read_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  row = static_cast<UINT8*>(malloc(png_get_rowbytes(png, info)));
  for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  free(row);
  return static_cast<int>(height);
}

void Draw(SkCanvas* canvas, SkTypeface* face) {
  canvas->clear(SK_ColorWHITE);
  SkPaint box;
  box.setAntiAlias(true);
  box.setColor(0xFF1C6CFE);
  box.setMaskFilter(SkBlurMaskFilter::Make(kNormal_SkBlurStyle, 3.0f));
  canvas->drawRoundRect(SkRect::MakeXYWH(8, 8, kWidth - 16, kHeight - 16), 12, 12, box);
  SkPaint text;
  text.setAntiAlias(true);
  text.setTypeface(face);
  text.setTextSize(24);
  text.setColor(SK_ColorWHITE);
  text.setTextEncoding(SkPaint::kUTF16_TextEncoding);
  static const char16_t* const kLines[] = {u"Setup Utility", u"Утилита настройки", u"设置实用程序",
                                           u"セットアップユーティリティ"};
  SkScalar y = 44;
  for (const char16_t* line : kLines) {
    size_t length = 0;
    while (line[length]) ++length;
    canvas->drawText(line, length * sizeof(char16_t), 24, y, text);
    y += 38;
  }
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  SkMemoryStream* stream = new SkMemoryStream(gBuiltinFontData, gBuiltinFontDataSize, false);
  SkTypeface* face = SkTypeface::CreateFromStream(stream);
  if (!face) {
    DebugPrint(DebugLevel::Error, "graphics probe: no typeface\n");
    return EFI_LOAD_ERROR;
  }
  sk_sp<SkSurface> surface = SkSurface::MakeRasterN32Premul(kWidth, kHeight);
  Draw(surface->getCanvas(), face);
  SkPixmap pixels;
  surface->peekPixels(&pixels);
  UINT32 inked = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) inked += *pixels.addr32(x, y) != 0xFFFFFFFF;
  }
  UINT8* png = nullptr;
  const size_t pngSize = EncodePng(pixels, &png);
  const int rows = png ? DecodePng(png, pngSize) : -1;
  if (png && pngSize > 100) png[pngSize / 2] ^= 0x5A;
  const int corruptRows = png ? DecodePng(png, pngSize) : -1;
  free(png);
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&gop)))) {
    gop->Blt(gop, static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels.writable_addr()), EfiBltBufferToVideo, 0, 0, 0, 0,
             kWidth, kHeight, 0);
  }
  CHAR16 report[160];
  WideSPrint(report, sizeof(report),
             u"\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
             u"%d pixels inked; PNG of %d bytes; %d rows decoded back; corrupted copy: %d\r\n",
             inked, static_cast<UINT32>(pngSize), rows, corruptRows);
  gST->ConOut->OutputString(gST->ConOut, report);
  PROBE_FIGURES figures = {inked, static_cast<UINT32>(pngSize), rows, corruptRows};
  gRT->SetVariable(const_cast<CHAR16*>(u"GraphicsProbe"), const_cast<EFI_GUID*>(&kProbeVariableGuid),
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(figures), &figures);
  face->unref();
  // Hold the picture long enough to be looked at or captured.
  gBS->Stall(kHoldMicroseconds);
  return EFI_SUCCESS;
}
