// The POST message area on the text screen: what the POST display writes into. The text screen
// belongs to the text-mode layer above, which defines these; the area's bounds and cursor are the
// globals of post_screen.h.
#pragma once

#include "uefi/base.h"

// Writes a text at the POST cursor. CR returns to column 0, LF (and CR LF or LF CR) moves one row
// down. With scrolling, lines are cut at the area's right edge, the area scrolls when a line
// reaches past the screen, and the cursor ends at column 0 of the next row; without, lines may use
// the full screen width and the cursor stays after the text. Once the area is placed below the
// logo each write is flushed to the console.
void PostWriteText(const CHAR16* text, BOOLEAN scroll);
// Moves the area's rows up one; the bottom row becomes blank.
void PostScrollArea();
// Re-lays the rows written so far for a screen of fewer columns.
void PostRepackColumns(UINTN newColumns);
// Called when the console has just been cleared. The first call places the area below a logo of
// that many rows, keeping the newest lines that fit; later calls write the area to the console
// again.
void PostSetAreaTop(UINTN logoRows);
// The text screen's current layout, in cells.
UINTN PostScreenColumns();
UINTN PostScreenRows();
// Marks the rows from first to last as changed and writes the changed cells to the console.
void PostFlushRows(UINTN first, UINTN last);
// Takes the console's size as the text screen's layout.
void PostAdoptScreenSize(UINTN columns, UINTN rows);
