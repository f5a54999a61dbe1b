#include "core/post/boot_logo.h"

#include "core/startup/console_arrival.h"

UINT8* gBgrtTable = nullptr;
UINTN gBgrtTableKey = 0;
LOGO_PLACEMENT_OVERRIDE gLogoPlacementOverride = {};
UINT8 gLogoBoundsState = 0;
LOGO_BOUNDS gLogoBounds = {};

namespace {

// A small logo sits with its centre at 38.2% of the screen height.
constexpr INT64 kSmallLogoCentrePerMille = 382;
constexpr INT64 kSmallLogoPercent = 40;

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
