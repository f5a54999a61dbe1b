// The backing store of a view: a 32-bit bitmap of the view's size over a pool buffer, and a
// canvas that draws into it. Pixels are 0xAARRGGBB, premultiplied.
#pragma once

#include "SkBitmap.h"
#include "SkCanvas.h"
#include "uefi/base.h"

struct VIEW_SURFACE {
  SkCanvas* Canvas;
  SkBitmap Bitmap;  // ARGB 8888 over Pixels, row bytes Width x 4
  UINT32* Pixels;   // owned by the surface
  INT32 Width;
  INT32 Height;
};

// A surface cleared to transparent; null for a view without area (it has nothing to draw) or
// when memory runs out.
VIEW_SURFACE* AllocViewSurface(INT32 width, INT32 height);
// Null is allowed and does nothing.
void FreeViewSurface(VIEW_SURFACE* surface);

// The radius of the frosted-glass blur; the window is 2 x radius + 1 pixels.
constexpr INT32 kBoxBlurRadius = 10;

// A separable box blur of 21 pixels in place, by running sums; each pass truncates its own
// average. Edges repeat the edge pixel. Alpha is ignored and every pixel comes out opaque.
// False (and the pixels untouched) when there is no memory for the work rows.
bool BoxBlur21(UINT32* pixels, INT32 width, INT32 height);
