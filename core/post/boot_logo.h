// The boot-logo ACPI table (BGRT) that the quiet-boot logo publishes, and its table key.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

constexpr UINTN kBgrtTableSize = 56;
constexpr UINTN kBgrtChecksumOffset = 9;
constexpr UINTN kBgrtStatusOffset = 38;

// Null until a logo was published.
extern UINT8* gBgrtTable;
extern UINTN gBgrtTableKey;

// Where a logo goes on the screen, given its size and offsets: the placement modes.
enum LOGO_PLACEMENT : UINT32 {
  LOGO_AT_OFFSET = 0,
  LOGO_TOP_CENTRE = 1,
  LOGO_TOP_RIGHT = 2,
  LOGO_RIGHT_MIDDLE = 3,
  LOGO_BOTTOM_RIGHT = 4,
  LOGO_BOTTOM_CENTRE = 5,
  LOGO_BOTTOM_LEFT = 6,
  LOGO_LEFT_MIDDLE = 7,
  LOGO_CENTRE = 8,  // a small logo a little above the middle
};

// When Active is set, its position and size replace the computed ones.
struct LOGO_PLACEMENT_OVERRIDE {
  UINT8 Active;
  UINT16 X;
  UINT16 Y;
  UINT16 Width;
  UINT16 Height;
};
extern LOGO_PLACEMENT_OVERRIDE gLogoPlacementOverride;

// 0 no tracking; 1 the next logo starts the bounding rectangle; 2 or more it widens it.
extern UINT8 gLogoBoundsState;
struct LOGO_BOUNDS {
  UINTN Left;
  UINTN Top;
  UINTN Right;
  UINTN Bottom;
};
extern LOGO_BOUNDS gLogoBounds;

// Draws width x height pixels (rows of rowPixels) placed by a LOGO_PLACEMENT, cut to the screen on
// every side; an empty image or one wholly off the screen draws nothing.
void LogoBltAt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, UINT32 mode, UINTN width, UINTN height, UINTN offsetX,
               UINTN offsetY, UINTN rowPixels);
// With accumulate, widens the tracked bounds by a rectangle; without, answers the bounds as a
// position and size.
void LogoTrackBounds(UINTN* x, UINTN* y, UINTN* width, UINTN* height, BOOLEAN accumulate);
