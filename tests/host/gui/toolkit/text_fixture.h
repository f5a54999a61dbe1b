// Text drawn for real: the built-in font through FreeType into a raster surface, as the
// product draws it, with helpers to read the pixels back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "SkCanvas.h"
#include "SkPaint.h"
#include "SkStream.h"
#include "SkSurface.h"
#include "SkTypeface.h"
#include "gui/toolkit/builtin_font.h"
#include "gui/toolkit/font_table.h"
#include "gui/toolkit/ui_scale.h"
#include "tests/platform/platform.h"

// The font table holding only the built-in font, for the duration of a test.
class BuiltinFontTable {
 public:
  BuiltinFontTable()
      : face_(SkTypeface::CreateFromStream(new SkMemoryStream(gBuiltinFontData, gBuiltinFontDataSize, false))) {
    entry_.Typeface = face_.get();
    gFontTable = &entry_;
    gFontCount = 1;
  }
  ~BuiltinFontTable() {
    gFontTable = nullptr;
    gFontCount = 0;
  }
  SkTypeface* Face() const { return face_.get(); }

  // The paint the text element sets up, at size.
  SkPaint Paint(SkScalar size = 18) const {
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setTextEncoding(SkPaint::kUTF16_TextEncoding);
    paint.setTextSize(size);
    paint.setTypeface(face_);
    paint.setColor(0xFF000000);
    return paint;
  }

 private:
  sk_sp<SkTypeface> face_;
  FONT_RESOURCE entry_ = {};
};

// A cleared raster surface and its pixels (0xAARRGGBB, premultiplied; opaque colours read back
// as they were drawn).
class TestCanvas {
 public:
  TestCanvas(int width, int height) : surface_(SkSurface::MakeRasterN32Premul(width, height)) {
    surface_->getCanvas()->clear(0);
  }
  SkCanvas* Canvas() { return surface_->getCanvas(); }
  int Width() const { return surface_->width(); }
  int Height() const { return surface_->height(); }
  UINT32 Pixel(int x, int y) {
    SkPixmap map;
    surface_->peekPixels(&map);
    return *map.addr32(x, y);
  }
  // Pixels inside the rectangle (right and bottom excluded) that equal colour exactly.
  int Count(UINT32 colour, int left = 0, int top = 0, int right = -1, int bottom = -1) {
    if (right < 0) right = Width();
    if (bottom < 0) bottom = Height();
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += Pixel(x, y) == colour;
    }
    return count;
  }
  // Pixels with any ink in the rectangle.
  int Inked(int left = 0, int top = 0, int right = -1, int bottom = -1) {
    if (right < 0) right = Width();
    if (bottom < 0) bottom = Height();
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += Pixel(x, y) != 0;
    }
    return count;
  }
  SkSurface* Surface() { return surface_.get(); }

 private:
  sk_sp<SkSurface> surface_;
};
