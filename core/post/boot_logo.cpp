#include "core/post/boot_logo.h"

#include <cstring>

#include "build_settings.h"
#include "core/hii/display_services.h"
#include "core/post/logo_decoders.h"
#include "core/post/post_screen.h"
#include "core/startup/console_arrival.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/acpi_table.h"

UINT8* gBgrtTable = nullptr;
UINTN gBgrtTableKey = 0;
UINT8 gLogoKeepMode = 1;
UINTN gLogoScreenWidth = 0;
UINTN gLogoScreenHeight = 0;
LOGO_PLACEMENT_OVERRIDE gLogoPlacementOverride = {};
UINT8 gLogoBoundsState = 0;
LOGO_BOUNDS gLogoBounds = {};

namespace {

// A small logo sits with its centre at 38.2% of the screen height.
constexpr INT64 kSmallLogoCentrePerMille = 382;
constexpr INT64 kSmallLogoPercent = 40;
// A logo scaled into the screen fits 4/10 of it each way.
constexpr UINT64 kScaledLogoTenths = 4;

struct RECT {
  INT64 X;
  INT64 Y;
  INT64 Width;
  INT64 Height;
};

INT64 Half(INT64 room) { return room / 2; }

// The rectangle a placement mode gives on a screen of w x h.
RECT Place(UINT32 mode, INT64 width, INT64 height, INT64 offsetX, INT64 offsetY, INT64 w, INT64 h) {
  const LOGO_PLACEMENT_OVERRIDE& fixed = gLogoPlacementOverride;
  if (fixed.Active && mode != LOGO_CENTRE) {
    width = fixed.Width;
    height = fixed.Height;
  }
  switch (mode) {
    case LOGO_AT_OFFSET: return {fixed.Active ? fixed.X : offsetX, fixed.Active ? fixed.Y : offsetY, width, height};
    case LOGO_TOP_CENTRE: return {Half(w - width), offsetY, width, height};
    case LOGO_TOP_RIGHT: return {w - width - offsetX, offsetY, width, height};
    case LOGO_RIGHT_MIDDLE: return {w - width - offsetX, Half(h - height), width, height};
    case LOGO_BOTTOM_RIGHT: return {w - width - offsetX, h - height - offsetY, width, height};
    case LOGO_BOTTOM_CENTRE: return {Half(w - width), h - height - offsetY, width, height};
    case LOGO_BOTTOM_LEFT: return {offsetX, h - height - offsetY, width, height};
    case LOGO_LEFT_MIDDLE: return {offsetX, Half(h - height), width, height};
    case LOGO_CENTRE: {
      if (fixed.Active) {
        return {Half(w - fixed.Width) + fixed.X, Half(h - fixed.Height) + fixed.Y, fixed.Width, fixed.Height};
      }
      const bool small = width * 100 <= w * kSmallLogoPercent && height * 100 <= h * kSmallLogoPercent;
      return {Half(w - width), small ? h * kSmallLogoCentrePerMille / 1000 - height / 2 : Half(h - height), width,
              height};
    }
    default: return {offsetX, offsetY, width, height};
  }
}

void WidenBounds(UINTN x, UINTN y, UINTN width, UINTN height) {
  if (gLogoBoundsState == 0) return;
  LOGO_BOUNDS& b = gLogoBounds;
  if (gLogoBoundsState == 1) {
    b = {x, y, x + width, y + height};
  } else {
    if (x < b.Left) b.Left = x;
    if (y < b.Top) b.Top = y;
    if (x + width > b.Right) b.Right = x + width;
    if (y + height > b.Bottom) b.Bottom = y + height;
  }
  if (gLogoBoundsState < 0xFF) ++gLogoBoundsState;
}

}  // namespace

void LogoBltAt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, UINT32 mode, UINTN width, UINTN height, UINTN offsetX,
               UINTN offsetY, UINTN rowPixels) {
  INT64 w = 0, h = 0;
  if (gGraphicsOutput && gGraphicsOutput->Mode && gGraphicsOutput->Mode->Info) {
    w = gGraphicsOutput->Mode->Info->HorizontalResolution;
    h = gGraphicsOutput->Mode->Info->VerticalResolution;
  }
  RECT r = Place(mode, static_cast<INT64>(width), static_cast<INT64>(height), static_cast<INT64>(offsetX),
                 static_cast<INT64>(offsetY), w, h);
  // Cut to the screen on every side; the source starts as far in as the image was cut.
  INT64 sourceX = 0, sourceY = 0;
  if (r.X < 0) {
    sourceX = -r.X;
    r.Width += r.X;
    r.X = 0;
  }
  if (r.Y < 0) {
    sourceY = -r.Y;
    r.Height += r.Y;
    r.Y = 0;
  }
  if (r.X + r.Width > w) r.Width = w - r.X;
  if (r.Y + r.Height > h) r.Height = h - r.Y;
  if (!pixels || !gGraphicsOutput || r.Width <= 0 || r.Height <= 0) return;

  const auto x = static_cast<UINTN>(r.X), y = static_cast<UINTN>(r.Y);
  const auto drawnWidth = static_cast<UINTN>(r.Width), drawnHeight = static_cast<UINTN>(r.Height);
  gGraphicsOutput->Blt(gGraphicsOutput, pixels, EfiBltBufferToVideo, static_cast<UINTN>(sourceX),
                       static_cast<UINTN>(sourceY), x, y, drawnWidth, drawnHeight,
                       rowPixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  WidenBounds(x, y, drawnWidth, drawnHeight);
}

void LogoTrackBounds(UINTN* x, UINTN* y, UINTN* width, UINTN* height, BOOLEAN accumulate) {
  if (accumulate) {
    WidenBounds(*x, *y, *width, *height);
    return;
  }
  *x = gLogoBounds.Left;
  *y = gLogoBounds.Top;
  *width = gLogoBounds.Right - gLogoBounds.Left;
  *height = gLogoBounds.Bottom - gLogoBounds.Top;
}

namespace {

constexpr UINT8 kJpegStart[] = {0xFF, 0xD8};

struct DECODED_LOGO {
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Pixels;
  UINTN Width = 0;
  UINTN Height = 0;
};

EFI_STATUS DecodeLogo(const void* image, UINTN size, DECODED_LOGO& logo) {
  const auto* bytes = static_cast<const UINT8*>(image);
  if (!bytes || size < 2) return EFI_UNSUPPORTED;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN bltSize = 0;
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (bytes[0] == 'B' && bytes[1] == 'M') {
    status = ConvertBmpToBlt(image, size, &pixels, &bltSize, &logo.Height, &logo.Width);
  } else if (bytes[0] == kJpegStart[0] && bytes[1] == kJpegStart[1]) {
    status = ConvertJpegToBlt(image, size, &pixels, &bltSize, &logo.Height, nullptr, &logo.Width);
  }
  logo.Pixels.Reset(pixels);
  return status;
}

// The size that fits the logo into 4/10 of the screen each way, keeping its aspect.
void FitIntoScreen(UINT64 width, UINT64 height, UINT64 w, UINT64 h, UINTN* fitWidth, UINTN* fitHeight) {
  UINT64 boxWidth = w * kScaledLogoTenths / 10;
  UINT64 boxHeight = h * kScaledLogoTenths / 10;
  if (width * boxHeight < height * boxWidth) {
    boxWidth = h * width * kScaledLogoTenths / 10 / height;
  } else {
    boxHeight = w * height * kScaledLogoTenths / 10 / width;
  }
  *fitWidth = static_cast<UINTN>(boxWidth);
  *fitHeight = static_cast<UINTN>(boxHeight);
}

#pragma pack(push, 1)
// The file and information headers of the captured bitmap.
struct BMP_CAPTURE_HEADER {
  UINT8 Signature[2];
  UINT32 FileSize;
  UINT16 Reserved[2];
  UINT32 PixelDataOffset;
  UINT32 InfoHeaderSize;
  INT32 Width;
  INT32 Height;  // positive: the bottom row comes first
  UINT16 Planes;
  UINT16 BitsPerPixel;
  UINT32 Compression;
  UINT32 ImageSize;
  UINT8 Unused[16];
};
#pragma pack(pop)
static_assert(sizeof(BMP_CAPTURE_HEADER) == 54);
static_assert(offsetof(BMP_CAPTURE_HEADER, PixelDataOffset) == 10);
static_assert(offsetof(BMP_CAPTURE_HEADER, Width) == 18);
static_assert(offsetof(BMP_CAPTURE_HEADER, ImageSize) == 34);

constexpr UINT32 kBmpInfoHeaderSize = 40;
constexpr UINT16 kBmpBitsPerPixel = 24;
constexpr UINTN kBmpBytesPerPixel = 3;
// The capture buffer is never smaller, so that a reader trusting the size fields stays inside it.
constexpr UINTN kBmpCaptureMinimumBytes = 0x400000;

constexpr UINT8 kBgrtRevision = 1;
constexpr UINT32 kBgrtOemRevision = 0x01072009;
constexpr UINT8 kBgrtCreatorId[4] = {'M', 'R', 'V', ' '};
constexpr UINT32 kBgrtCreatorRevision = 0x00010013;
constexpr UINT16 kBgrtVersion = 1;
constexpr UINT8 kBgrtImageBitmap = 0;

// A build string into a fixed field, up to its NUL; the rest of the field stays zero.
template <UINTN N>
void CopyIdentity(UINT8 (&field)[N], const char* text) {
  for (UINTN i = 0; i < N && text[i] != 0; ++i) field[i] = static_cast<UINT8>(text[i]);
}

}  // namespace

EFI_STATUS LogoDrawImage(const void* image, UINTN size, UINT32 mode, UINTN offsetX, UINTN offsetY, BOOLEAN adjustMode,
                         UINTN* width, UINTN* height) {
  *width = *height = 0;
  FindConsoleGraphicsOutput();
  if (!gGraphicsOutput) return EFI_UNSUPPORTED;
  UINTN w = 0, h = 0;
  GopGetResolution(&w, &h);

  DECODED_LOGO logo;
  const EFI_STATUS status = DecodeLogo(image, size, logo);
  if (EFI_ERROR(status)) return status;
  *width = logo.Width;
  *height = logo.Height;
  if (logo.Width == 0 || logo.Height == 0) return EFI_SUCCESS;

  const auto larger = [&] { return logo.Width > w || logo.Height > h; };
  if (adjustMode && larger() && !gLogoKeepMode) {
    GopSetNearestMode(logo.Width, logo.Height);
    GopGetResolution(&w, &h);
  }
  gLogoScreenWidth = w;
  gLogoScreenHeight = h;

  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = logo.Pixels.Get();
  UINTN drawWidth = logo.Width, drawHeight = logo.Height;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> scaled;
  if (gLogoBoundsState != 0 && gLogoKeepMode) {
    UINTN fitWidth = 0, fitHeight = 0;
    FitIntoScreen(logo.Width, logo.Height, w, h, &fitWidth, &fitHeight);
    if (fitWidth == 0 || fitHeight == 0) return EFI_SUCCESS;
    scaled.Reset(static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
        PoolAllocZeroed(fitWidth * fitHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL))));
    if (scaled) {
      ImageScaleBilinear(pixels, logo.Width, logo.Height, scaled.Get(), fitWidth, fitHeight);
      pixels = scaled.Get();
      drawWidth = fitWidth;
      drawHeight = fitHeight;
    }
    if (mode == LOGO_TOP_CENTRE) {
      const INT64 top = static_cast<INT64>(h) * kSmallLogoCentrePerMille / 1000 - static_cast<INT64>(drawHeight) / 2;
      offsetY = top > 0 ? static_cast<UINTN>(top) : 0;
    }
  } else if (larger()) {
    return EFI_SUCCESS;
  }
  LogoBltAt(pixels, mode, drawWidth, drawHeight, offsetX, offsetY, drawWidth);
  return EFI_SUCCESS;
}

UINT8* LogoCaptureAsBmp() {
  UINTN x = 0, y = 0, width = 0, height = 0;
  LogoTrackBounds(&x, &y, &width, &height, FALSE);
  if (!gGraphicsOutput || width == 0 || height == 0) return nullptr;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> screen(
      static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(PoolAlloc(width * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL))));
  if (!screen) return nullptr;
  if (EFI_ERROR(
          gGraphicsOutput->Blt(gGraphicsOutput, screen.Get(), EfiBltVideoToBltBuffer, x, y, 0, 0, width, height, 0))) {
    return nullptr;
  }

  const UINTN rowBytes = (width * kBmpBytesPerPixel + 3) / 4 * 4;
  // The image size field counts (width + width mod 4) pixels of 3 bytes a row: at least the rows'
  // real length, so the buffer below holds every byte the header claims.
  const UINTN imageSize = (width + width % 4) * height * kBmpBytesPerPixel;
  const UINTN fileSize = imageSize + sizeof(BMP_CAPTURE_HEADER);
  auto* bmp =
      static_cast<UINT8*>(PoolAllocZeroed(fileSize > kBmpCaptureMinimumBytes ? fileSize : kBmpCaptureMinimumBytes));
  if (!bmp) return nullptr;

  BMP_CAPTURE_HEADER header = {};
  header.Signature[0] = 'B';
  header.Signature[1] = 'M';
  header.FileSize = static_cast<UINT32>(fileSize);
  header.PixelDataOffset = sizeof(BMP_CAPTURE_HEADER);
  header.InfoHeaderSize = kBmpInfoHeaderSize;
  header.Width = static_cast<INT32>(width);
  header.Height = static_cast<INT32>(height);
  header.Planes = 1;
  header.BitsPerPixel = kBmpBitsPerPixel;
  header.ImageSize = static_cast<UINT32>(imageSize);
  std::memcpy(bmp, &header, sizeof(header));
  for (UINTN row = 0; row < height; ++row) {
    const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source = screen.Get() + (height - 1 - row) * width;
    UINT8* out = bmp + sizeof(BMP_CAPTURE_HEADER) + row * rowBytes;
    for (UINTN column = 0; column < width; ++column) {
      out[column * 3] = source[column].Blue;
      out[column * 3 + 1] = source[column].Green;
      out[column * 3 + 2] = source[column].Red;
    }
  }
  return bmp;
}

EFI_STATUS BgrtBuild(UINT8** table, UINTN* size, UINT64 imageAddress, UINT32 x, UINT32 y, BOOLEAN displayed) {
  *table = nullptr;
  *size = 0;
  auto* bgrt = static_cast<BGRT_TABLE*>(PoolAllocZeroed(sizeof(BGRT_TABLE)));
  if (!bgrt) return EFI_OUT_OF_RESOURCES;
  CopyIdentity(bgrt->Signature, "BGRT");
  bgrt->Length = sizeof(BGRT_TABLE);
  bgrt->Revision = kBgrtRevision;
  CopyIdentity(bgrt->OemId, BuildSettings::kAcpiOemId);
  CopyIdentity(bgrt->OemTableId, BuildSettings::kAcpiOemTableId);
  bgrt->OemRevision = kBgrtOemRevision;
  std::memcpy(bgrt->CreatorId, kBgrtCreatorId, sizeof(kBgrtCreatorId));
  bgrt->CreatorRevision = kBgrtCreatorRevision;
  bgrt->Version = kBgrtVersion;
  bgrt->Status = displayed ? kBgrtStatusDisplayed : 0;
  bgrt->ImageType = kBgrtImageBitmap;
  bgrt->ImageAddress = imageAddress;
  bgrt->ImageOffsetX = x;
  bgrt->ImageOffsetY = y;

  auto* bytes = reinterpret_cast<UINT8*>(bgrt);
  UINT8 sum = 0;
  for (UINTN i = 0; i < sizeof(BGRT_TABLE); ++i) sum = static_cast<UINT8>(sum + bytes[i]);
  bgrt->Checksum = static_cast<UINT8>(0x100 - sum);
  *table = bytes;
  *size = sizeof(BGRT_TABLE);
  return EFI_SUCCESS;
}

void BgrtPublish(UINT64 imageAddress, UINT32 x, UINT32 y, BOOLEAN displayed) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_ACPI_TABLE_PROTOCOL_GUID, nullptr, &interface)) || !interface) return;
  auto* acpi = static_cast<EFI_ACPI_TABLE_PROTOCOL*>(interface);
  UINT8* table = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(BgrtBuild(&table, &size, imageAddress, x, y, displayed))) return;
  if (EFI_ERROR(acpi->InstallAcpiTable(acpi, table, size, &gBgrtTableKey))) {
    FreePool(table);
    return;
  }
  gBgrtTable = table;
}
