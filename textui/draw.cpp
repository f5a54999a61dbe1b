#include "textui/draw.h"

#include <algorithm>

#include "core/hii/display_services.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "textui/screen.h"
#include "textui/text_width.h"

namespace {

constexpr CHAR16 kNarrowGlyphMark = 0xFFF0;
constexpr CHAR16 kWideGlyphMark = 0xFFF1;
constexpr CHAR16 kCarriageReturn = 0x000D;
constexpr CHAR16 kLineFeed = 0x000A;
constexpr CHAR16 kSpace = u' ';
constexpr UINT8 kPutCharAttribute = 0x0F;
constexpr UINT8 kShadowAttribute = 0x00;

// Colour codes of the escapes, in the order of the EFI colour numbers.
constexpr UINT8 kBackgroundCodes[] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr UINT8 kForegroundCodes[] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr UINT8 kNotGiven = 0xFF;

UINT8 ColourIndex(const UINT8 (&codes)[8], UINT8 code) {
  for (UINT8 i = 0; i < 8; ++i) {
    if (codes[i] == code) return i;
  }
  return 0;
}

// The attribute a colour escape sets, starting again from the text's own attribute. With three
// numbers they are intensity, foreground and background; with two, intensity and background;
// one number is a background. The escape's length, or 0 when text does not begin with one.
UINTN ParseColourEscape(const CHAR16* text, UINT8 base, UINT8* attribute) {
  UINT8 intensity = kNotGiven, foreground = kNotGiven, background = kNotGiven;
  const UINTN end = AnsiEscapeParse(text, &intensity, &foreground, &background);
  if (!end) return 0;
  UINT8 result = base;
  if (end > 2) {
    result = static_cast<UINT8>((ColourIndex(kBackgroundCodes, background) << 4) | (result & 0x0F));
    if (foreground != kNotGiven) {
      result = static_cast<UINT8>((result & 0xF0) | ColourIndex(kForegroundCodes, foreground));
    }
    if (intensity != kNotGiven) result = static_cast<UINT8>((result & ~0x08) | ((intensity << 3) & 0xFF));
  }
  *attribute = result;
  return end + 1;
}

bool IsLineEnd(CHAR16 c) { return c == kCarriageReturn || c == kLineFeed; }

// Word wrap in two passes over the same steps: the first only counts, the second writes.
class WrapWriter {
 public:
  explicit WrapWriter(CHAR16* out) : out_(out) {}

  void Line(const CHAR16* text, UINTN length) {
    CarryColour(text, length);
    const UINTN start = written_;
    for (UINTN i = 0; i < length; ++i) Put(text[i]);
    Put(kLineFeed);
    lastLine_ = start;
    ++lines_;
  }

  UINTN Written() const { return written_; }
  UINTN Lines() const { return lines_; }

 private:
  void Put(CHAR16 c) {
    if (out_) out_[written_] = c;
    ++written_;
  }

  // Repeats the colour escape in force at the end of the line before, unless this line begins
  // with an escape of its own.
  void CarryColour(const CHAR16* text, UINTN length) {
    if (lines_ == 0) return;
    if (length >= 2 && text[0] == kEscapeCharacter && text[1] == u'[') return;
    CHAR16 escape[kAnsiEscapeChars] = {};
    // Only the previous line is searched; the escape it began with is in it when one was carried.
    if (out_) {
      const CHAR16 saved = out_[written_ - 1];
      out_[written_ - 1] = 0;
      AnsiCopyLastEscape(out_ + lastLine_, escape);
      out_[written_ - 1] = saved;
    } else {
      // The counting pass reserves room for the longest escape that can be carried.
      for (UINTN i = 0; i + 1 < kAnsiEscapeChars; ++i) escape[i] = u'm';
    }
    for (UINTN i = 0; escape[i]; ++i) Put(escape[i]);
  }

  CHAR16* out_;
  UINTN written_ = 0;
  UINTN lines_ = 0;
  UINTN lastLine_ = 0;
};

// Emits one source line in pieces no wider than width.
void WrapLine(WrapWriter& writer, const CHAR16* line, UINTN length, UINTN width) {
  PoolPtr<CHAR16> piece(static_cast<CHAR16*>(PoolAllocZeroed((length + 1) * sizeof(CHAR16))));
  if (!piece) return;
  for (UINTN i = 0; i < length; ++i) piece.Get()[i] = line[i];
  const CHAR16* rest = piece.Get();
  UINTN left = length;
  for (;;) {
    // A line that was used up by its breaks ends there; only an empty source line is an empty line.
    if (left == 0 && rest != piece.Get()) return;
    if (TuiTextWidth(rest) <= width) {
      writer.Line(rest, left);
      return;
    }
    const UINTN fit = std::max<UINTN>(TuiFitChars(rest, width), 1);
    UINTN space = fit - 1;
    while (space >= 1 && rest[space] != kSpace) --space;
    if (space >= 1) {
      writer.Line(rest, space);
      rest += space + 1;
      left -= space + 1;
    } else {
      writer.Line(rest, fit);
      rest += fit;
      left -= fit;
    }
  }
}

// Runs the wrap over every source line of text.
void WrapAll(WrapWriter& writer, const CHAR16* text, UINTN width) {
  const CHAR16* line = text;
  for (const CHAR16* at = text;; ++at) {
    if (*at && !IsLineEnd(*at)) continue;
    WrapLine(writer, line, static_cast<UINTN>(at - line), width);
    if (!*at) return;
    if (at[0] == kCarriageReturn && at[1] == kLineFeed) ++at;
    line = at + 1;
    if (!*line) return;
  }
}

}  // namespace

void TuiDrawText(UINT16 column, UINT16 row, const CHAR16* text, UINT8 attribute) {
  const UINT16 rows = TuiScreenRows();
  const UINT16 columns = TuiScreenColumns();
  if (!gTuiScreen || !text || !*text || row >= rows || column >= columns) return;
  const UINTN width = TuiTextWidth(text);
  if (width == 0) return;

  const UINTN rowEnd = UINTN{row} * columns + columns;
  UINTN cell = UINTN{row} * columns + column;
  if (attribute)
    std::fill(gTuiScreen->Attributes + cell, gTuiScreen->Attributes + std::min(cell + width, rowEnd), attribute);

  UINT8 current = attribute;
  for (const CHAR16* at = text; *at && cell < rowEnd;) {
    if (*at == kNarrowGlyphMark || *at == kWideGlyphMark) {
      ++at;
      continue;
    }
    if (*at == kEscapeCharacter) {
      const UINTN escape = ParseColourEscape(at, attribute, &current);
      if (escape) {
        at += escape;
        continue;
      }
    }
    const UINTN cells = TuiIsWideChar(*at) ? 2 : 1;
    if (cell + cells > rowEnd) break;
    gTuiScreen->Characters[cell] = *at++;
    if (current) gTuiScreen->Attributes[cell] = current;
    cell += cells;
  }
}

void TuiDrawJustifiedText(UINT16 start, UINT16 end, UINT16 row, TUI_JUSTIFY justify, const CHAR16* text,
                          UINT8 attribute) {
  PoolPtr<CHAR16> copy(WideStrDup(text));
  if (!copy) return;
  const UINTN width = TuiTextWidth(copy.Get());
  if (width == 0) return;
  UINT16 column = start;
  const UINTN span = end > start ? end - start : 0;
  switch (justify) {
    case TUI_JUSTIFY_RIGHT:
      if (width < end && end - width >= start) column = static_cast<UINT16>(end - width);
      break;
    case TUI_JUSTIFY_CENTER:
      if (width < span) {
        column = static_cast<UINT16>(std::max<UINTN>(start + (span - width) / 2, start));
      } else {
        copy.Get()[TuiFitChars(copy.Get(), span)] = 0;
      }
      break;
    default: break;
  }
  TuiDrawText(column, row, copy.Get(), attribute);
}

CHAR16* TuiWrapText(const CHAR16* text, UINTN width, UINTN* lineCount) {
  if (lineCount) *lineCount = 0;
  if (!text) return nullptr;
  WrapWriter counter(nullptr);
  WrapAll(counter, text, width);
  CHAR16* out = static_cast<CHAR16*>(PoolAllocZeroed((counter.Written() + 1) * sizeof(CHAR16)));
  if (!out) return nullptr;
  WrapWriter writer(out);
  WrapAll(writer, text, width);
  if (lineCount) *lineCount = writer.Lines();
  return out;
}

void TuiDrawWrappedText(UINT16 column, UINT16 row, UINT16 width, UINT16 maxLines, const CHAR16* text, UINT8 attribute) {
  PoolPtr<CHAR16> wrapped(TuiWrapText(text, width, nullptr));
  if (!wrapped) return;
  CHAR16* line = wrapped.Get();
  for (UINT16 drawn = 0; drawn < maxLines && *line; ++drawn) {
    CHAR16* end = line;
    while (*end && *end != kLineFeed) ++end;
    const bool last = !*end;
    *end = 0;
    TuiDrawText(column, static_cast<UINT16>(row + drawn), line, attribute);
    if (last) break;
    line = end + 1;
  }
}

void TuiPutChar(CHAR16 character, UINTN cell) {
  if (!gTuiScreen || cell >= UINTN{TuiScreenColumns()} * TuiScreenRows()) return;
  gTuiScreen->Characters[cell] = character;
  gTuiScreen->Attributes[cell] = kPutCharAttribute;
}

void TuiFillRect(UINT16 column, UINT16 row, UINT16 width, UINT16 height, UINT8 attribute) {
  const UINT16 rows = TuiScreenRows();
  const UINT16 columns = TuiScreenColumns();
  if (!gTuiScreen || row >= rows - 1 || column >= columns - 1) return;
  if (row + height >= rows) height = static_cast<UINT16>(rows - 1 - row);
  if (column + width >= columns) width = static_cast<UINT16>(columns - 1 - column);
  for (UINT16 r = row; r < row + height; ++r) {
    const UINTN start = UINTN{r} * columns + column;
    std::fill(gTuiScreen->Attributes + start, gTuiScreen->Attributes + start + width, attribute);
    std::fill(gTuiScreen->Characters + start, gTuiScreen->Characters + start + width, kSpace);
    if (column != 0 && gTuiScreenShadow && TuiIsWideChar(gTuiScreenShadow->Characters[start - 1])) {
      gTuiScreen->Characters[start - 1] = kSpace;
    }
  }
}

void TuiDrawHorizontalLine(UINT16 column, UINT16 row, UINT16 length, CHAR16 left, CHAR16 right, UINT8 attribute) {
  CHAR16 line[kTuiMaxColumns + 1] = {};
  length = std::min<UINT16>(length, kTuiMaxColumns);
  for (UINT16 i = 0; i < length; ++i) line[i] = BoxChar::Horizontal;
  if (length && left) line[0] = left;
  if (length > 1 && right) line[length - 1] = right;
  TuiDrawText(column, row, line, attribute);
}

void TuiDrawBoxBorder(UINT16 column, UINT16 row, UINT16 width, UINT16 height) {
  if (height == 0 || width < 2) return;
  TuiDrawHorizontalLine(column, row, width, BoxChar::TopLeft, BoxChar::TopRight, 0);
  const CHAR16 side[] = {BoxChar::Vertical, 0};
  for (UINT16 r = row + 1; r + 1 < row + height; ++r) {
    TuiDrawText(column, r, side, 0);
    TuiDrawText(static_cast<UINT16>(column + width - 1), r, side, 0);
  }
  if (height > 1) {
    TuiDrawHorizontalLine(column, static_cast<UINT16>(row + height - 1), width, BoxChar::BottomLeft,
                          BoxChar::BottomRight, 0);
  }
}

void TuiDrawShadowBox(UINT16 column, UINT16 row, UINT16 width, UINT16 height, UINT8 attribute, BOOLEAN border,
                      BOOLEAN shadow) {
  if (shadow)
    TuiFillRect(static_cast<UINT16>(column + 2), static_cast<UINT16>(row + 1), width, height, kShadowAttribute);
  TuiFillRect(column, row, width, height, attribute);
  if (border && width) TuiDrawBoxBorder(column, row, width, height);
}
