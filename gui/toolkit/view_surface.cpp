#include "gui/toolkit/view_surface.h"

#include <algorithm>
#include <new>

#include "core/support/pool.h"

namespace {

constexpr INT32 kWindow = 2 * kBoxBlurRadius + 1;
constexpr UINTN kDivideEntries = kWindow * 256;
constexpr UINT32 kOpaque = 0xFF000000u;
constexpr UINTN kBytesPerPixel = 4;

struct CHANNELS {
  UINT32 Red;
  UINT32 Green;
  UINT32 Blue;
};

// A table in place of divisions: entry i is i / 21 for every sum that a window can hold.
struct DIVIDE_TABLE {
  UINT8 Quotient[kDivideEntries]{};
  constexpr DIVIDE_TABLE() {
    for (UINTN i = 0; i < kDivideEntries; ++i) Quotient[i] = static_cast<UINT8>(i / kWindow);
  }
};

constexpr DIVIDE_TABLE kDivide;

// One pass over count values, read and written count apart by step: a running sum over the
// window, the edge value repeated outside. Reading goes through get, writing through put, so
// the same loop serves rows of pixels and columns of the work arrays.
template <typename Get, typename Put>
void BlurLine(INT32 count, Get get, Put put) {
  const DIVIDE_TABLE& table = kDivide;
  CHANNELS sum{};
  for (INT32 i = -kBoxBlurRadius; i <= kBoxBlurRadius; ++i) {
    const CHANNELS value = get(std::clamp(i, 0, count - 1));
    sum.Red += value.Red;
    sum.Green += value.Green;
    sum.Blue += value.Blue;
  }
  for (INT32 i = 0; i < count; ++i) {
    put(i, CHANNELS{table.Quotient[sum.Red], table.Quotient[sum.Green], table.Quotient[sum.Blue]});
    const CHANNELS in = get(std::min(i + kBoxBlurRadius + 1, count - 1));
    const CHANNELS out = get(std::max(i - kBoxBlurRadius, 0));
    sum.Red += in.Red - out.Red;
    sum.Green += in.Green - out.Green;
    sum.Blue += in.Blue - out.Blue;
  }
}

CHANNELS Split(UINT32 pixel) { return {pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF}; }

}  // namespace

VIEW_SURFACE* AllocViewSurface(INT32 width, INT32 height) {
  if (width <= 0 || height <= 0) return nullptr;
  const SkImageInfo info = SkImageInfo::MakeN32Premul(width, height);
  const UINTN bytes = static_cast<UINTN>(width) * static_cast<UINTN>(height) * kBytesPerPixel;
  auto* surface = new (std::nothrow) VIEW_SURFACE{};
  if (!surface) return nullptr;
  surface->Width = width;
  surface->Height = height;
  surface->Pixels = static_cast<UINT32*>(PoolAllocZeroed(bytes));
  if (!surface->Pixels || !surface->Bitmap.installPixels(info, surface->Pixels, info.minRowBytes())) {
    FreeViewSurface(surface);
    return nullptr;
  }
  surface->Canvas = new (std::nothrow) SkCanvas(surface->Bitmap);
  if (!surface->Canvas) {
    FreeViewSurface(surface);
    return nullptr;
  }
  return surface;
}

void FreeViewSurface(VIEW_SURFACE* surface) {
  if (!surface) return;
  delete surface->Canvas;
  surface->Bitmap.reset();
  FreePool(surface->Pixels);
  delete surface;
}

bool BoxBlur21(UINT32* pixels, INT32 width, INT32 height) {
  if (!pixels || width <= 0 || height <= 0) return true;
  const UINTN count = static_cast<UINTN>(width) * static_cast<UINTN>(height);
  PoolPtr<CHANNELS> work(static_cast<CHANNELS*>(PoolAlloc(count * sizeof(CHANNELS))));
  if (!work) return false;
  CHANNELS* rows = work.Get();

  for (INT32 y = 0; y < height; ++y) {
    const UINT32* line = pixels + static_cast<UINTN>(y) * width;
    CHANNELS* out = rows + static_cast<UINTN>(y) * width;
    BlurLine(
        width, [line](INT32 x) { return Split(line[x]); }, [out](INT32 x, CHANNELS value) { out[x] = value; });
  }
  for (INT32 x = 0; x < width; ++x) {
    const auto at = [x, width](INT32 y) { return static_cast<UINTN>(y) * width + x; };
    BlurLine(
        height, [rows, at](INT32 y) { return rows[at(y)]; },
        [pixels, at](INT32 y, CHANNELS value) {
          pixels[at(y)] = kOpaque | value.Red << 16 | value.Green << 8 | value.Blue;
        });
  }
  return true;
}
