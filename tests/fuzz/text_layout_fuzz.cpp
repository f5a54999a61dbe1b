// Texts come from other drivers' forms: whatever their units (escapes cut short, lone
// surrogates, endless words, thousands of lines), laying them out and drawing them must stay
// inside the text and the line record, and every hit test must land inside the text.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "SkCanvas.h"
#include "SkPaint.h"
#include "SkStream.h"
#include "SkSurface.h"
#include "SkTypeface.h"
#include "gui/toolkit/builtin_font.h"
#include "gui/toolkit/text_layout.h"
#include "tests/platform/platform.h"

namespace {

constexpr size_t kHeaderBytes = 4;  // box width, box height, wrap mode, caret
constexpr int kCanvasSize = 128;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;
  static sk_sp<SkTypeface> face(
      SkTypeface::CreateFromStream(new SkMemoryStream(gBuiltinFontData, gBuiltinFontDataSize, false)));
  static sk_sp<SkSurface> surface = SkSurface::MakeRasterN32Premul(kCanvasSize, kCanvasSize);
  if (size < kHeaderBytes) return 0;
  // A copy of exactly the text, so that any read past it is seen by the address sanitizer.
  std::vector<CHAR16> text((size - kHeaderBytes) / sizeof(CHAR16));
  if (!text.empty()) std::memcpy(text.data(), data + kHeaderBytes, text.size() * sizeof(CHAR16));

  SkPaint paint;
  paint.setTextEncoding(SkPaint::kUTF16_TextEncoding);
  paint.setTextSize(8);
  paint.setTypeface(face);
  TEXT_LAYOUT layout;
  layout.Right = data[0];
  layout.Bottom = static_cast<float>(data[1]) * 8;
  layout.WrapMode = data[2] & 3;
  layout.VerticalAlign = (data[2] >> 2) % 3;
  layout.CaretVisible = 1;
  layout.CaretIndex = data[3];
  TextLayoutSetText(&layout, text.data(), text.size(), &paint);
  if (layout.DisplayedText != nullptr) {
    TextLayoutDraw(&layout, surface->getCanvas(), layout.DisplayedText, layout.DisplayedLength, paint);
    if (layout.LineCount >= kTextLayoutMaxLines) std::abort();
    for (UINT16 line = 0; line <= layout.LineCount; ++line) {
      if (TextLayoutHitTestLineX(&layout, line, data[0]) > layout.DisplayedLength) std::abort();
      if (TextLayoutHitTestX(&layout, 3, line, data[1]) > layout.DisplayedLength) std::abort();
    }
  }
  TextLayoutClear(&layout);
  return 0;
}
