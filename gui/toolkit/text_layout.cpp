#include "gui/toolkit/text_layout.h"

#include "SkCanvas.h"
#include "SkGlyphCache.h"
#include "SkPaint.h"
#include "core/support/pool.h"

namespace {

constexpr CHAR16 kEscape = 27;
constexpr CHAR16 kNewline = 10;
constexpr CHAR16 kTab = 9;
constexpr CHAR16 kCarriageReturn = 13;
constexpr CHAR16 kSpace = 32;
constexpr CHAR16 kLastWhiteSpace = 32;
// The longest run of numbers and separators between "[" and "m".
constexpr UINT64 kEscapeBodyMax = 8;
constexpr CHAR16 kSpelledEscape[] = u"\\x1b[";
constexpr UINT64 kSpelledEscapeLength = 5;
constexpr UINT32 kFirstEscapeCode = 30;
constexpr UINT32 kEscapeColours[] = {
    0xFF000000, 0xFFFF0037, 0xFF178918, 0xFFFFF100, 0xFF5BEBE5, 0xFFF421CC, 0xFF08E0E0, 0xFF9E9E9E,
    0xFF101010, 0xFF1010FF, 0xFF10FF10, 0xFF10FFFF, 0xFFFF1010, 0xFFFF10F0, 0xFFFFFF10, 0xFFFFFFFF,
};
constexpr UINT32 kEscapeColourCount = sizeof(kEscapeColours) / sizeof(kEscapeColours[0]);
constexpr UINT32 kBlack = 0xFF000000;
constexpr float kFixedOne = 65536.0f;
constexpr INT64 kKerningRound = 32;
constexpr INT64 kKerningScale = 1024;  // 26.6 to 16.16
constexpr INT64 kWholePixelMask = ~INT64{0xFFFF};
constexpr float kCaretHeight = 16;

bool IsWhiteSpace(CHAR16 c) { return c >= 1 && c <= kLastWhiteSpace; }
bool IsHighSurrogate(CHAR16 c) { return (c & 0xFC00) == 0xD800; }

// Units of the code point at text[at]: a high surrogate pairs with the unit after it, unless
// it is the last unit of the text.
UINT64 CodePointUnits(const CHAR16* text, UINT64 length, UINT64 at) {
  return IsHighSurrogate(text[at]) && at + 1 < length ? 2 : 1;
}

SkUnichar CodePointAt(const CHAR16* text, UINT64 length, UINT64 at) {
  if (CodePointUnits(text, length, at) == 1) return text[at];
  return static_cast<SkUnichar>(text[at] * 1024 + text[at + 1] - 0x35FDC00);
}

// One colour escape at text[at]: its length, and the colour it selects when it selects one.
struct ESCAPE_MATCH {
  UINT64 Length = 0;  // 0: no complete escape starts here
  bool SetsColour = false;
  UINT32 Colour = 0;
};

ESCAPE_MATCH MatchEscape(const CHAR16* text, UINT64 length, UINT64 at) {
  ESCAPE_MATCH match;
  UINT64 body = at;
  if (at + 1 < length && text[at] == kEscape && text[at + 1] == u'[') {
    body = at + 2;
  } else if (at + kSpelledEscapeLength <= length) {
    for (UINT64 i = 0; i < kSpelledEscapeLength; ++i) {
      if (text[at + i] != kSpelledEscape[i]) return match;
    }
    body = at + kSpelledEscapeLength;
  } else {
    return match;
  }
  // An escape that the text ends inside, or whose body runs too long, is shown as it stands.
  UINT32 separators = 0;
  UINT32 second = 0;
  for (UINT64 i = body; i < length && i <= body + kEscapeBodyMax; ++i) {
    const CHAR16 c = text[i];
    if (c == u'm') {
      match.Length = i + 1 - at;
      match.SetsColour = separators >= 2;
      match.Colour = TextEscapeColour(second);
      return match;
    }
    if (c == u';') {
      ++separators;
    } else if (c >= u'0' && c <= u'9' && separators == 1) {
      second = second * 10 + static_cast<UINT32>(c - u'0');
    }
  }
  return match;
}

// Sums advances in 16.16 fixed point with the glyphs' hinting corrections between them.
class GlyphRun {
 public:
  explicit GlyphRun(const SkPaint& paint) : cache_(paint, nullptr, nullptr) {}

  // The sum after adding the code point.
  INT64 Add(SkUnichar codePoint) {
    const SkGlyph& glyph = cache_->getUnicharMetrics(codePoint);
    const INT64 lsbDelta = glyph.fLsbDelta;  // NOLINT(bugprone-signed-char-misuse): 26.6 deltas are signed
    const INT64 correction = ((lsbDelta - previousRsbDelta_ + kKerningRound) * kKerningScale) & kWholePixelMask;
    sum_ += SkFloatToFixed(glyph.fAdvanceX) + correction;
    previousRsbDelta_ = glyph.fRsbDelta;  // NOLINT(bugprone-signed-char-misuse)
    return sum_;
  }
  INT64 Sum() const { return sum_; }

 private:
  SkAutoGlyphCache cache_;
  INT64 sum_ = 0;
  INT64 previousRsbDelta_ = 0;
};

INT64 FixedLimit(float width) { return static_cast<INT64>(width * kFixedOne); }

// In the word modes tabs, carriage returns and the newline that ends a line show as spaces.
CHAR16 ShownUnit(CHAR16 c, UINT8 mode) {
  const bool words = mode == kWrapOneLineWords || mode == kWrapWords;
  if (words && (c == kTab || c == kCarriageReturn || c == kNewline)) return kSpace;
  return c;
}

float LineHeight(const TEXT_LAYOUT* layout, const SkPaint& paint) {
  return paint.getTextSize() * layout->LineSpacingFactor + layout->LineSpacingExtra;
}

UINT64 NextLineUnits(const TEXT_LAYOUT* layout, const CHAR16* text, UINT64 length, const SkPaint& paint,
                     bool counting) {
  const float width = layout->Right - layout->Left;
  const bool byCharacter = counting ? layout->WrapMode == kWrapChars : layout->WrapMode >= kWrapOneLineChars;
  return byCharacter ? TextLayoutFitCount(text, length, paint, width) : TextLayoutBreakLine(text, length, paint, width);
}

bool IsOneLineMode(UINT8 mode) { return mode == kWrapOneLineWords || mode == kWrapOneLineChars; }

// Draws one line unit by unit, reading the source in step so that its escapes colour what
// follows them. The paint's colour is changed by the escapes met.
class LineDrawer {
 public:
  LineDrawer(const TEXT_LAYOUT* layout, SkCanvas* canvas, const SkPaint& paint)
      : layout_(layout), canvas_(canvas), paint_(paint) {}

  void Draw(const CHAR16* displayed, UINT64 start, UINT64 end, float x, float baseline, bool visible) {
    for (UINT64 at = start; at < end;) {
      TakeEscapes();
      const UINT64 units = CodePointUnits(displayed, end, at);
      CHAR16 shown[2] = {ShownUnit(displayed[at], layout_->WrapMode), units == 2 ? displayed[at + 1] : CHAR16{0}};
      if (visible) canvas_->drawText(shown, units * sizeof(CHAR16), x, baseline, paint_);
      x += static_cast<float>(TextLayoutMeasure(shown, units, paint_));
      at += units;
      source_ += units;
    }
  }
  const SkPaint& Paint() const { return paint_; }

 private:
  void TakeEscapes() {
    if (!layout_->SourceText) return;
    for (;;) {
      const ESCAPE_MATCH match = MatchEscape(layout_->SourceText, layout_->SourceLength, source_);
      if (match.Length == 0) return;
      if (match.SetsColour) paint_.setColor(match.Colour);
      source_ += match.Length;
    }
  }

  const TEXT_LAYOUT* layout_;
  SkCanvas* canvas_;
  SkPaint paint_;
  UINT64 source_ = 0;
};

float ShownWidth(const CHAR16* text, UINT64 length, UINT8 mode, const SkPaint& paint) {
  GlyphRun run(paint);
  for (UINT64 at = 0; at < length;) {
    const UINT64 units = CodePointUnits(text, length, at);
    run.Add(units == 2 ? CodePointAt(text, length, at) : ShownUnit(text[at], mode));
    at += units;
  }
  return static_cast<float>(static_cast<INT32>(static_cast<float>(run.Sum()) / kFixedOne));
}

void DrawCaretLine(SkCanvas* canvas, float x, float baseline, const SkPaint& paint) {
  canvas->drawLine(x, baseline, x, baseline - kCaretHeight, paint);
}

// The caret on the line that holds it; after a line's closing newline or breaking space it
// stands at the start of the next line.
void TextLayoutDrawCaret(const TEXT_LAYOUT* layout, SkCanvas* canvas, const CHAR16* displayed, UINT64 length,
                         UINT64 lineStart, UINT64 consumed, float anchor, float baseline, float lineHeight,
                         const SkPaint& paint) {
  const UINT64 caret = layout->CaretIndex < length ? layout->CaretIndex : length;
  if (caret == consumed && caret > lineStart) {
    const CHAR16 before = displayed[caret - 1];
    if (before == kNewline || (before == kSpace && caret < length)) {
      return DrawCaretLine(canvas, anchor, baseline + lineHeight, paint);
    }
  }
  const float width = ShownWidth(displayed + lineStart, caret - lineStart, layout->WrapMode, paint);
  DrawCaretLine(canvas, anchor + width, baseline, paint);
}

void RecordLine(TEXT_LAYOUT* layout, UINT16 index, UINT64 start, UINT64 end, float baseline) {
  layout->LineStarts[index] = start;
  layout->LineEnds[index] = end;
  layout->LineBaselines[index] = static_cast<float>(static_cast<INT32>(baseline));
  layout->LineCount = index;
}

// The prefix walk of the hit tests: the prefix length reached, and the widths of that prefix
// and of the one before it.
struct PREFIX_WALK {
  UINT64 Start = 0;
  UINT64 Units = 0;
  float Width = 0;
  float PreviousWidth = 0;
};

PREFIX_WALK WalkLine(const TEXT_LAYOUT* layout, UINT16 line, float x) {
  PREFIX_WALK walk;
  if (line > layout->LineCount || line >= kTextLayoutMaxLines) return walk;
  walk.Start = layout->LineStarts[line];
  const UINT64 end =
      layout->LineEnds[line] < layout->DisplayedLength ? layout->LineEnds[line] : layout->DisplayedLength;
  const UINT64 lineLength = end > walk.Start ? end - walk.Start : 0;
  const CHAR16* text = layout->DisplayedText + walk.Start;
  while (x > walk.Width && walk.Units < lineLength) {
    walk.PreviousWidth = walk.Width;
    walk.Units += CodePointUnits(text, lineLength, walk.Units);
    walk.Width = static_cast<float>(TextLayoutMeasure(text, walk.Units, *layout->Paint));
  }
  return walk;
}

float Distance(float a, float b) { return a > b ? a - b : b - a; }

}  // namespace

UINT32 TextEscapeColour(UINT32 code) {
  if (code < kFirstEscapeCode || code - kFirstEscapeCode >= kEscapeColourCount) return kBlack;
  return kEscapeColours[code - kFirstEscapeCode];
}

CHAR16* StripAnsiEscapes(const CHAR16* text, UINT64 length, UINT64* displayedLength) {
  auto* out = static_cast<CHAR16*>(PoolAlloc((length + 1) * sizeof(CHAR16)));
  if (!out) return nullptr;
  UINT64 count = 0;
  for (UINT64 at = 0; at < length;) {
    const ESCAPE_MATCH match = MatchEscape(text, length, at);
    if (match.Length != 0) {
      at += match.Length;
      continue;
    }
    out[count++] = text[at++];
  }
  out[count] = 0;
  *displayedLength = count;
  return out;
}

void TextLayoutSetText(TEXT_LAYOUT* layout, const CHAR16* text, UINT64 length, const SkPaint* paint) {
  layout->SourceText = text;
  layout->SourceLength = text ? length : 0;
  layout->Paint = paint;
  TextLayoutClear(layout);
  if (text) layout->DisplayedText = StripAnsiEscapes(text, layout->SourceLength, &layout->DisplayedLength);
}

void TextLayoutClear(TEXT_LAYOUT* layout) {
  FreePoolAndClear(&layout->DisplayedText);
  layout->DisplayedLength = 0;
}

INT32 TextLayoutMeasure(const CHAR16* text, UINT64 length, const SkPaint& paint) {
  if (!text || length == 0) return 0;
  GlyphRun run(paint);
  for (UINT64 at = 0; at < length; at += CodePointUnits(text, length, at)) run.Add(CodePointAt(text, length, at));
  return static_cast<INT32>(static_cast<float>(run.Sum()) / kFixedOne);
}

UINT64 TextLayoutFitCount(const CHAR16* text, UINT64 length, const SkPaint& paint, float width) {
  const INT64 limit = FixedLimit(width);
  GlyphRun run(paint);
  for (UINT64 at = 0; at < length;) {
    const UINT64 units = CodePointUnits(text, length, at);
    at += units;
    if (run.Add(CodePointAt(text, length, at - units)) >= limit) return at;
  }
  return length;
}

UINT64 TextLayoutBreakLine(const CHAR16* text, UINT64 length, const SkPaint& paint, float width) {
  const INT64 limit = FixedLimit(width);
  GlyphRun run(paint);
  UINT64 wordStart = 0;
  bool afterSpace = true;
  for (UINT64 at = 0; at < length;) {
    const CHAR16 c = text[at];
    if (c == kNewline) return at + 1;
    const UINT64 units = CodePointUnits(text, length, at);
    const bool space = IsWhiteSpace(c);
    if (space) {
      afterSpace = true;
    } else if (afterSpace) {
      wordStart = at;
      afterSpace = false;
    }
    if (run.Add(CodePointAt(text, length, at)) > limit) {
      if (space) {
        UINT64 next = at + 1;
        while (next < length && IsWhiteSpace(text[next])) {
          if (text[next++] == kNewline) break;
        }
        return next;
      }
      if (wordStart > 0) return wordStart;
      return at == 0 ? units : at;
    }
    at += units;
  }
  return length;
}

UINT32 TextLayoutCountLines(const TEXT_LAYOUT* layout) {
  if (layout->Right - layout->Left <= 0 || !layout->DisplayedText || !layout->Paint) return 0;
  const UINT32 most = IsOneLineMode(layout->WrapMode) ? 1 : kTextLayoutMaxLines;
  UINT32 lines = 0;
  for (UINT64 at = 0; at < layout->DisplayedLength && lines < most; ++lines) {
    at += NextLineUnits(layout, layout->DisplayedText + at, layout->DisplayedLength - at, *layout->Paint, true);
  }
  return lines;
}

float TextLayoutHeight(const TEXT_LAYOUT* layout) {
  if (!layout->Paint) return 0;
  return static_cast<float>(TextLayoutCountLines(layout)) * LineHeight(layout, *layout->Paint);
}

void TextLayoutDraw(TEXT_LAYOUT* layout, SkCanvas* canvas, const CHAR16* displayed, UINT64 length,
                    const SkPaint& paint) {
  const float boxWidth = layout->Right - layout->Left;
  if (boxWidth <= 0 || length == 0 || !displayed) return;
  const UINT8 mode = layout->WrapMode;
  const bool words = mode == kWrapOneLineWords || mode == kWrapWords;

  // The anchor of every line, by the paint's alignment.
  float anchor = layout->Left;
  if (paint.getTextAlign() == SkPaint::kCenter_Align) anchor += boxWidth * 0.5f;
  if (paint.getTextAlign() == SkPaint::kRight_Align) anchor += boxWidth;

  // The first baseline, by the vertical alignment of the block.
  SkPaint::FontMetrics metrics;
  paint.getFontMetrics(&metrics);
  const float lineHeight = LineHeight(layout, paint);
  const float boxHeight = layout->Bottom - layout->Top;
  float block = lineHeight;
  if (mode == kWrapWords && layout->VerticalAlign != kAlignTop) {
    block = static_cast<float>(TextLayoutCountLines(layout)) * lineHeight;
  }
  float offset = 0;
  if (layout->VerticalAlign == kAlignCentre) offset = (boxHeight - block) * 0.5f;
  if (layout->VerticalAlign == kAlignBottom) offset = boxHeight - block;
  float baseline = layout->Top + offset - metrics.fAscent;

  SkRect clip;
  const float canvasTop = canvas->getClipBounds(&clip) ? clip.fTop : 0;
  LineDrawer drawer(layout, canvas, paint);
  bool caretDrawn = false;
  UINT64 at = 0;
  for (UINT16 line = 0;; ++line) {
    const UINT64 units = NextLineUnits(layout, displayed + at, length - at, paint, false);
    const UINT64 end = at + units;
    if (words) {
      const CHAR16 last = displayed[end - 1];
      const bool dropLast = last == kNewline || (last == kSpace && end < length);
      RecordLine(layout, line, at, dropLast ? end - 1 : end, baseline);
    }
    const bool visible = baseline + metrics.fDescent + metrics.fLeading > canvasTop;
    drawer.Draw(displayed, at, end, anchor, baseline, visible);
    // A caret index past the text stands at its end.
    if (layout->CaretVisible && !caretDrawn && (end >= layout->CaretIndex || end >= length)) {
      TextLayoutDrawCaret(layout, canvas, displayed, length, at, end, anchor, baseline, lineHeight, paint);
      caretDrawn = true;
    }
    at = end;
    const float next = baseline + lineHeight;
    // A next line whose top is still inside the box is laid out and drawn (clipped by the
    // surface); the record holds kTextLayoutMaxLines lines.
    if (IsOneLineMode(mode) || at >= length || next + metrics.fAscent >= layout->Bottom ||
        line + 1 >= kTextLayoutMaxLines) {
      if (words && at >= length && displayed[length - 1] == kNewline && line + 1 < kTextLayoutMaxLines &&
          !IsOneLineMode(mode)) {
        RecordLine(layout, static_cast<UINT16>(line + 1), length, length, next);
      }
      return;
    }
    baseline = next;
  }
}

UINT64 TextLayoutHitTestLineX(const TEXT_LAYOUT* layout, UINT16 line, float x) {
  if (!layout->DisplayedText || !layout->Paint) return 0;
  const PREFIX_WALK walk = WalkLine(layout, line, x);
  UINT64 index = walk.Start + walk.Units;
  if (walk.Units > 0 && Distance(x, walk.PreviousWidth) < Distance(x, walk.Width)) --index;
  return index;
}

UINT64 TextLayoutHitTestX(const TEXT_LAYOUT* layout, UINT32 kind, UINT16 line, float x) {
  if (!layout->DisplayedText || !layout->Paint) return 0;
  const PREFIX_WALK walk = WalkLine(layout, line, x);
  const UINT64 found = walk.Start + walk.Units;
  const bool atEnd = found >= layout->DisplayedLength;
  if (x == walk.Width || atEnd || layout->DisplayedText[found] == kNewline || kind == 3) return found;
  if (kind == 4) return found > 0 ? found - 1 : 0;
  return 0;
}
