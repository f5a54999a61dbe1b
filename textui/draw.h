// Drawing into the text screen image (textui/screen.h). Nothing here writes the console, and
// nothing here widens the dirty range: the caller does both. Every primitive keeps to the screen:
// what lies outside it is not drawn.
#pragma once

#include "uefi/base.h"

// Where TuiDrawJustifiedText places a text between its columns.
enum TUI_JUSTIFY : UINT8 {
  TUI_JUSTIFY_CENTER = 0,
  TUI_JUSTIFY_LEFT = 1,
  TUI_JUSTIFY_RIGHT = 2,
};

// The box-drawing characters of the single-line border and the other glyphs the boxes use.
namespace BoxChar {
constexpr CHAR16 Horizontal = 0x2500;
constexpr CHAR16 Vertical = 0x2502;
constexpr CHAR16 TopLeft = 0x250C;
constexpr CHAR16 TopRight = 0x2510;
constexpr CHAR16 BottomLeft = 0x2514;
constexpr CHAR16 BottomRight = 0x2518;
constexpr CHAR16 TeeRight = 0x251C;  // a separator's left end
constexpr CHAR16 TeeLeft = 0x2524;   // a separator's right end
constexpr CHAR16 FullBlock = 0x2588;
constexpr CHAR16 LightShade = 0x2591;
constexpr CHAR16 UpTriangle = 0x25B2;
constexpr CHAR16 DownTriangle = 0x25BC;
}  // namespace BoxChar

constexpr CHAR16 kEscapeCharacter = 0x001B;

// Draws a text from (column, row). A non-zero attribute colours as many cells as the text is wide
// before the characters are drawn; with attribute 0 the cells keep theirs. A colour escape
// (ESC "[" numbers "m") takes no cell and sets the attribute for the rest of the text. The UEFI
// narrow and wide glyph marks take no cell. The text stops at the end of the row.
void TuiDrawText(UINT16 column, UINT16 row, const CHAR16* text, UINT8 attribute);
// Draws a text between start and end column: centred (cut to the span when it is wider), left
// from start, or right so that it ends at end.
void TuiDrawJustifiedText(UINT16 start, UINT16 end, UINT16 row, TUI_JUSTIFY justify, const CHAR16* text,
                          UINT8 attribute);
// Wraps a text to width (TuiWrapText) and draws at most maxLines of its lines on the rows from row.
void TuiDrawWrappedText(UINT16 column, UINT16 row, UINT16 width, UINT16 maxLines, const CHAR16* text, UINT8 attribute);
// A new text: the lines of text (ended by CR, LF or CR LF) broken at a space before they grow
// wider than width, or inside a word that has no such space; every line ends with one LF and
// begins with the colour escape that was in force at the end of the line before. Every line
// holds at least one character, so that a text always wraps, however narrow the width. Null when
// the pool has no room.
CHAR16* TuiWrapText(const CHAR16* text, UINTN width, UINTN* lineCount);

// Stores a character at a cell index with attribute 0x0F.
void TuiPutChar(CHAR16 character, UINTN cell);
// Fills a rectangle with blanks of an attribute. It stops short of the bottom screen row and of
// the last screen column. A double-width glyph (as last flushed) cut by its left edge is blanked.
void TuiFillRect(UINT16 column, UINT16 row, UINT16 width, UINT16 height, UINT8 attribute);
// A single-line border; the cells keep their attributes.
void TuiDrawBoxBorder(UINT16 column, UINT16 row, UINT16 width, UINT16 height);
// A filled box, with its border and a black shadow 2 columns right and 1 row down when asked.
void TuiDrawShadowBox(UINT16 column, UINT16 row, UINT16 width, UINT16 height, UINT8 attribute, BOOLEAN border,
                      BOOLEAN shadow);
// A line of length cells at (column, row): a left end, the horizontal line and a right end (0 for
// none), in an attribute (0 keeps the cells').
void TuiDrawHorizontalLine(UINT16 column, UINT16 row, UINT16 length, CHAR16 left, CHAR16 right, UINT8 attribute);
