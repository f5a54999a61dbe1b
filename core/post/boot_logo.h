// Logos on the Graphics Output screen: decoding, placing and drawing them, the rectangle they
// cover, its capture as a bitmap and the boot-logo ACPI table (BGRT) that points to it.
#pragma once

#include <cstddef>

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// The Boot Graphics Resource Table (ACPI 6.5, 5.2.23).
struct BGRT_TABLE {
  UINT8 Signature[4];  // "BGRT"
  UINT32 Length;
  UINT8 Revision;
  UINT8 Checksum;  // the whole table sums to 0
  UINT8 OemId[6];
  UINT8 OemTableId[8];
  UINT32 OemRevision;
  UINT8 CreatorId[4];
  UINT32 CreatorRevision;
  UINT16 Version;
  UINT8 Status;     // bit 0: the image is on the screen
  UINT8 ImageType;  // 0: a bitmap
  UINT64 ImageAddress;
  UINT32 ImageOffsetX;
  UINT32 ImageOffsetY;
};
static_assert(sizeof(BGRT_TABLE) == 56);
static_assert(offsetof(BGRT_TABLE, Checksum) == 9);
static_assert(offsetof(BGRT_TABLE, OemRevision) == 24);
static_assert(offsetof(BGRT_TABLE, Version) == 36);
static_assert(offsetof(BGRT_TABLE, Status) == 38);
static_assert(offsetof(BGRT_TABLE, ImageAddress) == 40);
static_assert(offsetof(BGRT_TABLE, ImageOffsetY) == 52);

constexpr UINTN kBgrtTableSize = sizeof(BGRT_TABLE);
constexpr UINTN kBgrtChecksumOffset = offsetof(BGRT_TABLE, Checksum);
constexpr UINTN kBgrtStatusOffset = offsetof(BGRT_TABLE, Status);
constexpr UINT8 kBgrtStatusDisplayed = 0x01;

// The installed table (a pool copy) and its ACPI table key; null until a logo was published.
extern UINT8* gBgrtTable;
extern UINTN gBgrtTableKey;

// Set: a logo larger than the screen is scaled into it rather than the mode changed.
extern UINT8 gLogoKeepMode;
// The resolution in force after the last LogoDrawImage.
extern UINTN gLogoScreenWidth;
extern UINTN gLogoScreenHeight;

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

// Decodes a BMP or JPEG logo and draws it by a LOGO_PLACEMENT. With adjustMode, a logo larger
// than the screen switches to the nearest mode unless gLogoKeepMode is set. While bounds are
// tracked with gLogoKeepMode set, the logo is scaled to fit 40% of the screen each way; otherwise
// a logo larger than the screen is not drawn. *width and *height receive the decoded size (0 when
// nothing decoded). EFI_UNSUPPORTED without Graphics Output or for any other format; a decoding
// error is returned.
EFI_STATUS LogoDrawImage(const void* image, UINTN size, UINT32 mode, UINTN offsetX, UINTN offsetY, BOOLEAN adjustMode,
                         UINTN* width, UINTN* height);

// The tracked rectangle of the screen as a 24-bit bottom-up BMP in a new pool block (the caller
// frees it); null without Graphics Output, without a tracked rectangle or without memory.
UINT8* LogoCaptureAsBmp();

// A new pool copy of the boot-logo table for an image at (x, y); *size is its length. Status bit 0
// follows displayed. EFI_OUT_OF_RESOURCES when the pool has no room.
EFI_STATUS BgrtBuild(UINT8** table, UINTN* size, UINT64 imageAddress, UINT32 x, UINT32 y, BOOLEAN displayed);
// Installs the boot-logo table through the ACPI Table protocol and keeps it in gBgrtTable; nothing
// without the protocol.
void BgrtPublish(UINT64 imageAddress, UINT32 x, UINT32 y, BOOLEAN displayed);
