// A program that stands in for the launcher: it has the board's volume dispatched, asks the
// board's image-resource protocol for every image of the front end's artwork through the image
// cache, lays the decoded images out on the screen and saves what it found in a variable.
#include <stdint.h>

#include "SkCanvas.h"
#include "board/launcher/board_volume.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/image_resource.h"
#include "gui/toolkit/view_surface.h"
#include "resources/image_ids.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/protocol/graphics_output.h"
#include "uefi/runtime_services.h"

namespace {

constexpr INT32 kWidth = 800;
constexpr INT32 kHeight = 600;
constexpr INT32 kMargin = 8;
constexpr INT32 kLargest = 40;  // images are shown at most this large, larger ones scaled down
constexpr UINT32 kGround = 0xFF101112;
constexpr UINTN kHoldMicroseconds = 60 * 1000 * 1000;

constexpr EFI_GUID kProbeVariableGuid = {0x6D1F3A52, 0x8B07, 0x4C29, {0x9E, 0x44, 0x1A, 0x7B, 0x5C, 0x80, 0x2D, 0x93}};
struct ARTWORK_FIGURES {
  UINT8 Installed;
  UINT8 SessionStarted;
  UINT16 Images;
  UINT16 Decoded;  // at the size the manifest gives
  UINT16 PointerWidth;
  UINT16 PointerHeight;
  UINT16 Reserved;
};
static_assert(sizeof(ARTWORK_FIGURES) == 12);

// Left to right, row by row, each image in a cell of the largest size.
void Place(SkCanvas* canvas, const SkBitmap& bitmap, UINTN index) {
  constexpr INT32 kCell = kLargest + kMargin;
  constexpr INT32 kColumns = (kWidth - kMargin) / kCell;
  const INT32 x = kMargin + static_cast<INT32>(index % kColumns) * kCell;
  const INT32 y = kMargin + static_cast<INT32>(index / kColumns) * kCell;
  const float scale =
      SkTMin(1.0f, static_cast<float>(kLargest) / static_cast<float>(SkTMax(bitmap.width(), bitmap.height())));
  canvas->drawBitmapRect(
      bitmap,
      SkRect::MakeXYWH(static_cast<float>(x), static_cast<float>(y), bitmap.width() * scale, bitmap.height() * scale),
      nullptr);
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  ConnectAllControllers();
  UINT64 volumeSize = 0;
  DispatchBoardVolume(&volumeSize);

  ARTWORK_FIGURES figures{};
  IMAGE_RESOURCE_PROTOCOL* protocol = nullptr;
  figures.Installed =
      !EFI_ERROR(gBS->LocateProtocol(&IMAGE_RESOURCE_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&protocol)));
  if (figures.Installed) figures.SessionStarted = !EFI_ERROR(protocol->BeginSession(&FRONT_END_IMAGE_FILE));

  VIEW_SURFACE* surface = AllocViewSurface(kWidth, kHeight);
  if (!surface) return EFI_OUT_OF_RESOURCES;
  surface->Canvas->clear(kGround);
  UINTN shown = 0;
  for (const IMAGE_RESOURCE_INFO& info : kImageResources) {
    ++figures.Images;
    const SkBitmap* bitmap = GetImageCache()->GetByResource(&FRONT_END_IMAGE_FILE, info.Id);
    if (!bitmap || bitmap == GetImageCache()->Placeholder()) continue;
    if (bitmap->width() == info.Width && bitmap->height() == info.Height) ++figures.Decoded;
    if (info.Id == IMG_POINTER) {
      figures.PointerWidth = static_cast<UINT16>(bitmap->width());
      figures.PointerHeight = static_cast<UINT16>(bitmap->height());
    }
    Place(surface->Canvas, *bitmap, shown++);
  }
  if (figures.SessionStarted) protocol->EndSession(&FRONT_END_IMAGE_FILE);

  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&gop)))) {
    gop->Blt(gop, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(surface->Pixels), EfiBltBufferToVideo, 0, 0, 0, 0,
             kWidth, kHeight, 0);
  }
  gRT->SetVariable(const_cast<CHAR16*>(u"ArtworkProbe"), const_cast<EFI_GUID*>(&kProbeVariableGuid),
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(figures), &figures);
  FreeViewSurface(surface);
  DestroyImageCache();
  // Hold the picture long enough to be looked at or captured.
  gBS->Stall(kHoldMicroseconds);
  return EFI_SUCCESS;
}
