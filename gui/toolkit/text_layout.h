// Laying text out in a box: measuring with the glyph cache, breaking into lines, colour
// escapes, drawing line by line with a caret, and hit testing for editors.
//
// Text is UTF-16. Colour escapes are ESC "[" ... "m" (or the same with the six characters
// "\x1b[" spelled out); they colour the characters after them and are not displayed. The
// layout keeps an escape-free copy of the text, the displayed text, on which every index
// (line starts and ends, the caret, hit tests) is counted.
#pragma once

#include "uefi/base.h"

class SkCanvas;
class SkPaint;

constexpr UINT16 kTextLayoutMaxLines = 50;

enum TEXT_WRAP_MODE : UINT8 {
  kWrapOneLineWords = 0,  // one line, words kept whole
  kWrapWords = 1,         // many lines, broken between words
  kWrapOneLineChars = 2,  // one line, broken at any character
  kWrapChars = 3,         // many lines, broken at any character
};

enum TEXT_VERTICAL_ALIGN : UINT8 {
  kAlignTop = 0,
  kAlignCentre = 1,
  kAlignBottom = 2,
};

struct TEXT_LAYOUT {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  float LineSpacingFactor = 1.0f;
  float LineSpacingExtra = 0;
  UINT8 WrapMode = kWrapOneLineWords;
  UINT8 VerticalAlign = kAlignTop;
  CHAR16* DisplayedText = nullptr;  // owned, NUL-terminated
  UINT64 DisplayedLength = 0;
  const CHAR16* SourceText = nullptr;  // the caller's, with its escapes
  UINT64 SourceLength = 0;
  const SkPaint* Paint = nullptr;
  UINT8 CaretVisible = 0;
  UINT16 CaretIndex = 0;
  UINT16 LineCount = 0;                         // index of the last laid-out line
  UINT64 LineEnds[kTextLayoutMaxLines] = {};    // after the last shown character of each line
  UINT64 LineStarts[kTextLayoutMaxLines] = {};  // first character of each line
  float LineBaselines[kTextLayoutMaxLines] = {};
};

// The colour that an escape code selects (black for an unknown code).
UINT32 TextEscapeColour(UINT32 code);
// A new pool copy of text without its colour escapes, NUL-terminated; its length goes to
// displayedLength. Null when the pool has no room.
CHAR16* StripAnsiEscapes(const CHAR16* text, UINT64 length, UINT64* displayedLength);

// Keeps the source text and paint and replaces the displayed copy.
void TextLayoutSetText(TEXT_LAYOUT* layout, const CHAR16* text, UINT64 length, const SkPaint* paint);
// Frees the displayed copy.
void TextLayoutClear(TEXT_LAYOUT* layout);
// Width in whole pixels of length units of text drawn on one line.
INT32 TextLayoutMeasure(const CHAR16* text, UINT64 length, const SkPaint& paint);
// Units of the next line when breaking at any character: up to and including the first code
// point that fills the width. Never 0 for a non-empty text.
UINT64 TextLayoutFitCount(const CHAR16* text, UINT64 length, const SkPaint& paint, float width);
// Units of the next line when breaking between words (white space is characters 1 to 32). A
// line ends after a newline; a word longer than the line is broken, keeping at least one
// character. Never 0 for a non-empty text.
UINT64 TextLayoutBreakLine(const CHAR16* text, UINT64 length, const SkPaint& paint, float width);
// Lines the displayed text takes in the box width, at most kTextLayoutMaxLines and at most
// one in the one-line modes; 0 without a positive width.
UINT32 TextLayoutCountLines(const TEXT_LAYOUT* layout);
// Line count times the line height (text size x factor + extra).
float TextLayoutHeight(const TEXT_LAYOUT* layout);
// Lays the displayed text out, records its lines and draws them (and the caret) on canvas.
void TextLayoutDraw(TEXT_LAYOUT* layout, SkCanvas* canvas, const CHAR16* displayed, UINT64 length,
                    const SkPaint& paint);
// The displayed index nearest to x on a laid-out line.
UINT64 TextLayoutHitTestLineX(const TEXT_LAYOUT* layout, UINT16 line, float x);
// Kind 3: the index under x; kind 4: the index before it (when x is inside a character);
// other kinds 0 in that case.
UINT64 TextLayoutHitTestX(const TEXT_LAYOUT* layout, UINT32 kind, UINT16 line, float x);
