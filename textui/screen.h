// The text screen: an image of the console's cells in memory, where every text-mode drawing goes,
// and a shadow of what was last written to the console. TuiFlushScreen sends the console only the
// cells that differ from the shadow.
//
// The image holds 3100 cells, the largest layout (100 columns by 31 rows). Cell index is
// row * columns + column in the current layout, so an 80 x 24 screen uses the first 1920 cells.
// A double-width glyph is stored in its first cell; the cell after it belongs to the glyph, and
// neither the drawing nor the flush reads it.
#pragma once

#include "core/startup/text_screen.h"
#include "uefi/base.h"

constexpr UINT32 kTuiScreenMagicLive = 0x54434153;      // "SACT"
constexpr UINT32 kTuiScreenMagicSnapshot = 0x56415353;  // "SSAV"
constexpr UINT16 kTuiMaxColumns = 100;
constexpr UINT16 kTuiMaxRows = 31;
constexpr UINTN kTuiScreenCells = 3100;
static_assert(kTuiScreenCells == kTuiMaxColumns * kTuiMaxRows);

constexpr UINT8 kTuiBlankAttribute = 0x07;  // light gray on black
constexpr CHAR16 kTuiBlankCharacter = u' ';

struct TUI_SCREEN_BUFFER {
  UINT32 Magic;
  UINT8 Attributes[kTuiScreenCells];
  CHAR16 Characters[kTuiScreenCells];
};
static_assert(sizeof(TUI_SCREEN_BUFFER) == 9304);
static_assert(offsetof(TUI_SCREEN_BUFFER, Attributes) == 4);
static_assert(offsetof(TUI_SCREEN_BUFFER, Characters) == 3104);

extern TUI_SCREEN_BUFFER* gTuiScreen;        // where every primitive draws
extern TUI_SCREEN_BUFFER* gTuiScreenShadow;  // as last written to the console
extern UINT16 gTuiScreenColumns;
extern UINT16 gTuiScreenRows;

// The rows changed since the last flush; kTuiNoDirtyRow when none. The primitives leave the
// range alone: whoever draws widens it over the rows drawn (TuiMarkDirtyRows).
constexpr UINT16 kTuiNoDirtyRow = 0xFFFF;
extern UINT16 gTuiDirtyFirstRow;
extern UINT16 gTuiDirtyLastRow;

// The layout as the image can hold it. Others may set gTuiScreenColumns and gTuiScreenRows from a
// console of any size; every cell index of this layer is taken within these bounds.
UINT16 TuiScreenColumns();
UINT16 TuiScreenRows();

// Widens the dirty range to cover first to last (in either order).
void TuiMarkDirtyRows(UINT16 first, UINT16 last);
void TuiMarkAllRowsDirty();

// TuiAllocateScreenBuffers, TuiFreeScreenBuffers and GopClearScreen are declared for the setup
// core in core/startup/text_screen.h. The shadow starts zero-filled, so the first flush rewrites
// every row.

// Blank cells (attribute 7) everywhere and the live magic; the attribute argument is not used.
void TuiClearScreenBuffer(UINT8 attribute);
// Clears the image and, when there is a console, the console itself; every row becomes dirty.
void TuiClearScreen(UINT8 attribute);
// Writes the changed cells of the dirty rows to the console, then the shadow equals the image.
void TuiFlushScreen();

// Chooses the console text mode of the current layout; when the console has none, the layout
// becomes 80 x 24 in mode 0. The status of the last SetMode.
EFI_STATUS TuiSetConsoleMode();

// A new pool copy of the image, marked as a snapshot; null when the pool has no room.
TUI_SCREEN_BUFFER* TuiSaveScreen();
// Puts a snapshot back, rewrites the whole console and frees the snapshot. A null or a block
// without the snapshot mark is ignored.
void TuiRestoreScreen(TUI_SCREEN_BUFFER* snapshot);
