// An application that decodes a JPEG, a bitmap, a translucent PNG and a damaged JPEG with the
// front end's decoders, draws them twice their size on a view surface, frosts a strip of it with
// the box blur and puts the picture on the screen. The decoded sizes go to a variable.
#include <stdint.h>

#include "SkCanvas.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/view_surface.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/protocol/graphics_output.h"
#include "uefi/runtime_services.h"

extern const uint8_t gProbeImage_jpeg[];
extern const uint32_t gProbeImage_jpegSize;
extern const uint8_t gProbeImage_bmp[];
extern const uint32_t gProbeImage_bmpSize;
extern const uint8_t gProbeImage_png[];
extern const uint32_t gProbeImage_pngSize;

namespace {

constexpr INT32 kWidth = 640;
constexpr INT32 kHeight = 200;
constexpr INT32 kScale = 2;
constexpr INT32 kTop = 20;
constexpr INT32 kBlurTop = 170;
constexpr INT32 kStripeWidth = 10;
constexpr UINTN kHoldMicroseconds = 60 * 1000 * 1000;
constexpr UINT32 kBackground = 0xFF303840;

constexpr EFI_GUID kProbeVariableGuid = {0x3C5B9E21, 0x7A44, 0x4D1E, {0x8F, 0x02, 0x6B, 0x19, 0xD3, 0x5A, 0x70, 0xC4}};
// Width and height of each decode, 0 x 0 for a refused one: JPEG, bitmap, PNG, damaged JPEG.
struct PROBE_FIGURES {
  UINT16 Sizes[4][2];
};
static_assert(sizeof(PROBE_FIGURES) == 16);

struct PROBE_IMAGE {
  Bytes Data;
  INT32 Left;
};

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Bytes jpeg(gProbeImage_jpeg, gProbeImage_jpegSize);
  const PROBE_IMAGE images[] = {
      {jpeg, 20},
      {Bytes(gProbeImage_bmp, gProbeImage_bmpSize), 300},
      {Bytes(gProbeImage_png, gProbeImage_pngSize), 400},
      {jpeg.first(jpeg.size() / 2), 560},
  };
  VIEW_SURFACE* surface = AllocViewSurface(kWidth, kHeight);
  if (!surface) return EFI_OUT_OF_RESOURCES;
  surface->Canvas->clear(kBackground);

  PROBE_FIGURES figures{};
  for (UINTN i = 0; i < 4; ++i) {
    SkBitmap* bitmap = CImageCache::DecodeBytes(images[i].Data);
    if (!bitmap) continue;
    figures.Sizes[i][0] = static_cast<UINT16>(bitmap->width());
    figures.Sizes[i][1] = static_cast<UINT16>(bitmap->height());
    const SkRect place =
        SkRect::MakeXYWH(static_cast<float>(images[i].Left), kTop, static_cast<float>(bitmap->width() * kScale),
                         static_cast<float>(bitmap->height() * kScale));
    surface->Canvas->drawBitmapRect(*bitmap, place, nullptr);
    delete bitmap;
  }
  // A frosted strip: stripes of colour, blurred together.
  SkPaint stripe;
  for (INT32 x = 0; x < kWidth; x += kStripeWidth) {
    stripe.setColor((x / kStripeWidth) % 2 ? 0xFFFFFFFF : 0xFF000000);
    surface->Canvas->drawRect(SkRect::MakeXYWH(static_cast<float>(x), kBlurTop, kStripeWidth, kHeight - kBlurTop),
                              stripe);
  }
  BoxBlur21(surface->Pixels + static_cast<UINTN>(kBlurTop) * kWidth, kWidth, kHeight - kBlurTop);

  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&gop)))) {
    gop->Blt(gop, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(surface->Pixels), EfiBltBufferToVideo, 0, 0, 0, 0,
             kWidth, kHeight, 0);
  }
  gRT->SetVariable(const_cast<CHAR16*>(u"ImageProbe"), const_cast<EFI_GUID*>(&kProbeVariableGuid),
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(figures), &figures);
  FreeViewSurface(surface);
  // Hold the picture long enough to be looked at or captured.
  gBS->Stall(kHoldMicroseconds);
  return EFI_SUCCESS;
}
