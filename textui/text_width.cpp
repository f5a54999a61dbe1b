#include "textui/text_width.h"

#include "core/hii/hii_strings.h"

namespace {

constexpr CHAR16 kCarriageReturn = 0x000D;
constexpr CHAR16 kLineFeed = 0x000A;

bool IsLineEnd(CHAR16 c) { return c == kCarriageReturn || c == kLineFeed; }

// Past the line end at text (CR LF counts as one).
const CHAR16* SkipLineEnd(const CHAR16* text) {
  if (text[0] == kCarriageReturn && text[1] == kLineFeed) return text + 2;
  return text + 1;
}

}  // namespace

UINTN TuiTextWidth(const CHAR16* text) { return StringDisplayWidth(text) / kCellWidthUnit; }

UINTN TuiCharWidth(CHAR16 character) {
  const CHAR16 one[] = {character, 0};
  return TuiTextWidth(one);
}

BOOLEAN TuiIsWideChar(CHAR16 character) { return TuiCharWidth(character) == 2; }

UINTN TuiFitChars(const CHAR16* text, UINTN columns) {
  if (!text) return 0;
  UINTN used = 0, count = 0;
  for (; text[count]; ++count) {
    used += TuiCharWidth(text[count]);
    if (used > columns) break;
  }
  return count;
}

UINTN TuiMeasureWidestLine(const CHAR16* text) {
  if (!text) return 0;
  UINTN widest = 0, line = 0;
  for (const CHAR16* at = text; *at;) {
    if (IsLineEnd(*at)) {
      line = 0;
      at = SkipLineEnd(at);
      continue;
    }
    line += TuiCharWidth(*at++);
    if (line > widest) widest = line;
  }
  return widest;
}

UINTN TuiCountLines(const CHAR16* text) {
  if (!text || !*text) return 0;
  UINTN lines = 1;
  for (const CHAR16* at = text; *at;) {
    if (!IsLineEnd(*at)) {
      ++at;
      continue;
    }
    at = SkipLineEnd(at);
    if (*at) ++lines;
  }
  return lines;
}
