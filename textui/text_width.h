// How many cells a text takes on the text screen. A glyph 8 pixels wide takes one cell, a glyph
// 16 pixels wide two; the widths come from the HII Font glyphs. Colour escapes are measured like
// any other characters.
#pragma once

#include "uefi/base.h"

// The width of a text in cells; 0 for null.
UINTN TuiTextWidth(const CHAR16* text);
// The width of one character in cells.
UINTN TuiCharWidth(CHAR16 character);
// A double-width glyph.
BOOLEAN TuiIsWideChar(CHAR16 character);
// The number of leading characters whose running width stays within columns.
UINTN TuiFitChars(const CHAR16* text, UINTN columns);
// The width of the widest line; lines end at CR, LF or a CR LF pair.
UINTN TuiMeasureWidestLine(const CHAR16* text);
// The number of lines of a text, counted as TuiMeasureWidestLine counts them; 0 for null or empty.
UINTN TuiCountLines(const CHAR16* text);
