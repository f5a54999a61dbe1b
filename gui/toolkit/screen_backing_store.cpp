#include "gui/toolkit/screen_backing_store.h"

#include <algorithm>

namespace {

constexpr UINTN kBytesPerPixel = sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);

struct SCREEN_SIZE {
  UINT32 Width;
  UINT32 Height;
};

SCREEN_SIZE SizeOf(const EFI_GRAPHICS_OUTPUT_PROTOCOL* output) {
  if (output->Mode == nullptr || output->Mode->Info == nullptr) return SCREEN_SIZE{0, 0};
  return SCREEN_SIZE{output->Mode->Info->HorizontalResolution, output->Mode->Info->VerticalResolution};
}

// A rectangle in whole pixels, clamped to the screen; empty when nothing of it is on screen.
struct PIXEL_RECT {
  UINT32 Left;
  UINT32 Top;
  UINT32 Width;
  UINT32 Height;
};

PIXEL_RECT ToPixels(const UI_RECT& rect, SCREEN_SIZE screen) {
  const auto clampTo = [](float value, UINT32 limit) {
    return static_cast<UINT32>(std::clamp(value, 0.0f, static_cast<float>(limit)));
  };
  const UINT32 left = clampTo(rect.Left, screen.Width);
  const UINT32 top = clampTo(rect.Top, screen.Height);
  const UINT32 right = clampTo(rect.Right, screen.Width);
  const UINT32 bottom = clampTo(rect.Bottom, screen.Height);
  if (right <= left || bottom <= top) return PIXEL_RECT{0, 0, 0, 0};
  return PIXEL_RECT{left, top, right - left, bottom - top};
}

}  // namespace

CScreenBackingStore& GetScreenBackingStore() {
  // Never destroyed, like the render manager that copies through it.
  static CScreenBackingStore* store = new CScreenBackingStore();
  return *store;
}

void CScreenBackingStore::Attach(EFI_GRAPHICS_OUTPUT_PROTOCOL* output) {
  output_ = output;
  capture_.Reset();
  captureWidth_ = captureHeight_ = 0;
}

EFI_STATUS CScreenBackingStore::CopyRects(UINT32 count, const UI_RECT* rects, const UINT32* pixels) {
  if (output_ == nullptr || pixels == nullptr) return EFI_NOT_READY;
  const SCREEN_SIZE screen = SizeOf(output_);
  // The pixels are 0xAARRGGBB, which is the byte order of a Blt pixel.
  auto* source = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(const_cast<UINT32*>(pixels));
  EFI_STATUS result = EFI_SUCCESS;
  for (UINT32 i = 0; i < count; ++i) {
    const PIXEL_RECT r = ToPixels(rects[i], screen);
    if (r.Width == 0) continue;
    const EFI_STATUS status = output_->Blt(output_, source, EfiBltBufferToVideo, r.Left, r.Top, r.Left, r.Top, r.Width,
                                           r.Height, screen.Width * kBytesPerPixel);
    if (EFI_ERROR(status)) result = status;
  }
  return result;
}

EFI_STATUS CScreenBackingStore::Capture() {
  if (output_ == nullptr) return EFI_NOT_READY;
  capture_.Reset();
  captureWidth_ = captureHeight_ = 0;
  const SCREEN_SIZE screen = SizeOf(output_);
  if (screen.Width == 0 || screen.Height == 0) return EFI_NOT_READY;
  const UINTN bytes = static_cast<UINTN>(screen.Width) * screen.Height * kBytesPerPixel;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> buffer(static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(PoolAlloc(bytes)));
  if (!buffer) return EFI_OUT_OF_RESOURCES;
  const EFI_STATUS status =
      output_->Blt(output_, buffer.Get(), EfiBltVideoToBltBuffer, 0, 0, 0, 0, screen.Width, screen.Height, 0);
  if (EFI_ERROR(status)) return status;
  capture_ = std::move(buffer);
  captureWidth_ = screen.Width;
  captureHeight_ = screen.Height;
  return EFI_SUCCESS;
}

EFI_STATUS CScreenBackingStore::Restore() {
  if (output_ == nullptr || !capture_) return EFI_NOT_FOUND;
  const SCREEN_SIZE screen = SizeOf(output_);
  // A capture of another mode would be read past its end.
  if (screen.Width != captureWidth_ || screen.Height != captureHeight_) return EFI_NOT_FOUND;
  return output_->Blt(output_, capture_.Get(), EfiBltBufferToVideo, 0, 0, 0, 0, captureWidth_, captureHeight_, 0);
}
