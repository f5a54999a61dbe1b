// Text layout on the real built-in font: measuring by code point, the two ways of breaking a
// line, colour escapes (and texts that end inside one), the line record and its limits, the
// box's bottom edge, and hit testing.
#include "gui/toolkit/text_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/support/pool.h"
#include "tests/host/gui/toolkit/text_fixture.h"

namespace {

INT32 Width(const std::u16string& text, const SkPaint& paint) {
  return TextLayoutMeasure(text.data(), text.size(), paint);
}

// A layout of text in a box, drawn once on canvas.
struct Laid {
  TEXT_LAYOUT Layout;
  ~Laid() { TextLayoutClear(&Layout); }
};

void LayOut(Laid* laid, const std::u16string& text, const SkPaint& paint, SkCanvas* canvas, float left, float top,
            float right, float bottom, UINT8 mode = kWrapWords) {
  TEXT_LAYOUT& layout = laid->Layout;
  layout.Left = left;
  layout.Top = top;
  layout.Right = right;
  layout.Bottom = bottom;
  layout.WrapMode = mode;
  layout.LineSpacingExtra = 4;
  TextLayoutSetText(&layout, text.data(), text.size(), &paint);
  TextLayoutDraw(&layout, canvas, layout.DisplayedText, layout.DisplayedLength, paint);
}

TEST(TextLayout, MeasuresByCodePointAndNeverReadsPastTheText) {
  Platform platform;
  BuiltinFontTable fonts;
  const SkPaint paint = fonts.Paint();
  EXPECT_EQ(Width(u"", paint), 0);
  EXPECT_GT(Width(u"W", paint), Width(u"i", paint));

  // A pair is one glyph: the same width as Skia gives the code point.
  const std::u16string pair = u"\U0001F600";
  SkPaint utf32 = paint;
  utf32.setTextEncoding(SkPaint::kUTF32_TextEncoding);
  const SkUnichar codePoint = 0x1F600;
  EXPECT_NEAR(Width(pair, paint), utf32.measureText(&codePoint, sizeof(codePoint)), 1.0);

  // A high surrogate as the last unit stands alone (the sanitizer sees any read past it).
  auto lone = std::make_unique<CHAR16[]>(1);
  lone[0] = 0xD83D;
  EXPECT_GE(TextLayoutMeasure(lone.get(), 1, paint), 0);
  EXPECT_EQ(TextLayoutFitCount(lone.get(), 1, paint, 1000), 1u);
  EXPECT_EQ(TextLayoutBreakLine(lone.get(), 1, paint, 1000), 1u);
}

TEST(TextLayout, BreaksLinesBetweenWordsAndInsideLongOnes) {
  Platform platform;
  BuiltinFontTable fonts;
  const SkPaint paint = fonts.Paint();
  const auto w = [&](const char16_t* text) { return static_cast<float>(Width(text, paint)); };
  struct Case {
    std::u16string Text;
    float Width;
    UINT64 Units;
  } cases[] = {
      {u"alpha beta", w(u"alpha be"), 6},      // the word that does not fit goes to the next line
      {u"alpha   beta", w(u"alpha") + 1, 8},   // overflowing at a space takes the run of spaces
      {u"alpha  \nbeta", w(u"alpha") + 1, 8},  // ... up to and with the newline, not past it
      {u"ab\ncd efgh", 1000, 3},               // a newline ends the line before the width does
      {u"abcdefgh", w(u"abcd") + 1, 4},        // one word longer than the line is cut inside
      {u"abcdefgh", 1, 1},                     // and keeps at least its first character
      {u"\U0001F600x", 1, 2},                  // a pair is not split
      {u"short", 1000, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextLayoutBreakLine(c.Text.data(), c.Text.size(), paint, c.Width), c.Units)
        << std::string(c.Text.begin(), c.Text.end());
  }
  const std::u16string word = u"abcdefgh";
  EXPECT_EQ(TextLayoutFitCount(word.data(), word.size(), paint, 0), 1u);
  EXPECT_EQ(TextLayoutFitCount(word.data(), word.size(), paint, w(u"abc")), 3u);  // reaching the width includes it
  EXPECT_EQ(TextLayoutFitCount(word.data(), word.size(), paint, 1000), word.size());
}

TEST(TextLayout, EscapesAreHiddenAndAnOpenOneIsShownAsItStands) {
  Platform platform;
  struct Case {
    std::u16string Source;
    std::u16string Displayed;
  } cases[] = {
      {u"\x1b[0;31;0mRed", u"Red"},
      {u"\\x1b[0;31;0mRed", u"Red"},        // spelled out
      {u"a\x1b[1mb\x1b[0;32;1mc", u"abc"},  // with one separator: hidden, colour kept
      {u"ab\x1b[0;31", u"ab\x1b[0;31"},     // the text ends inside it
      {u"ab\x1b", u"ab\x1b"},
      {u"\x1b[0;31;00000m", u"\x1b[0;31;00000m"},  // more than 8 characters inside
  };
  for (const Case& c : cases) {
    // Exactly as long as the text, so that reading past it is seen by the sanitizer.
    auto source = std::make_unique<CHAR16[]>(c.Source.size());
    std::copy(c.Source.begin(), c.Source.end(), source.get());
    UINT64 length = 0;
    CHAR16* displayed = StripAnsiEscapes(source.get(), c.Source.size(), &length);
    ASSERT_NE(displayed, nullptr);
    EXPECT_EQ(std::u16string(displayed, length), c.Displayed);
    EXPECT_EQ(displayed[length], 0);
    FreePool(displayed);
  }
  EXPECT_EQ(TextEscapeColour(31), 0xFFFF0037u);
  EXPECT_EQ(TextEscapeColour(45), 0xFFFFFFFFu);
  EXPECT_EQ(TextEscapeColour(46), 0xFF000000u);
  EXPECT_EQ(TextEscapeColour(0), 0xFF000000u);
}

TEST(TextLayout, RecordsLinesWithoutTheirBreakingSpaceOrNewline) {
  Platform platform;
  BuiltinFontTable fonts;
  const SkPaint paint = fonts.Paint();
  TestCanvas canvas(300, 200);
  Laid laid;
  const float width = static_cast<float>(Width(u"alpha be", paint));
  LayOut(&laid, u"alpha beta\ngamma\n", paint, canvas.Canvas(), 0, 0, width, 200);
  const TEXT_LAYOUT& layout = laid.Layout;
  ASSERT_EQ(layout.LineCount, 3);  // alpha / beta / gamma / the empty line after the newline
  const UINT64 starts[] = {0, 6, 11, 17};
  const UINT64 ends[] = {5, 10, 16, 17};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(layout.LineStarts[i], starts[i]) << i;
    EXPECT_EQ(layout.LineEnds[i], ends[i]) << i;
  }
  const float step = 18 + 4;
  EXPECT_FLOAT_EQ(layout.LineBaselines[1] - layout.LineBaselines[0], step);
  EXPECT_FLOAT_EQ(layout.LineBaselines[3] - layout.LineBaselines[2], step);

  // A final space is the text's own character and stays on its line.
  Laid trailing;
  LayOut(&trailing, u"alpha ", paint, canvas.Canvas(), 0, 0, 1000, 200);
  EXPECT_EQ(trailing.Layout.LineEnds[0], 6u);
}

TEST(TextLayout, LaysOutAtMostFiftyLines) {
  Platform platform;
  BuiltinFontTable fonts;
  const SkPaint paint = fonts.Paint(4);
  TestCanvas canvas(50, 50);
  for (int lines : {50, 60}) {
    std::u16string text;
    for (int i = 0; i < lines; ++i) text += u"a\n";  // ends with a newline: one more empty line
    Laid laid;
    LayOut(&laid, text, paint, canvas.Canvas(), 0, 0, 50, 100000);
    const TEXT_LAYOUT& layout = laid.Layout;
    EXPECT_EQ(layout.LineCount, kTextLayoutMaxLines - 1) << lines;
    // Writing a 51st entry would land on the record that follows.
    EXPECT_EQ(layout.LineStarts[0], 0u);
    EXPECT_EQ(layout.LineEnds[kTextLayoutMaxLines - 1], 2u * (kTextLayoutMaxLines - 1) + 1);
    EXPECT_EQ(TextLayoutCountLines(&layout), kTextLayoutMaxLines);
  }
}

TEST(TextLayout, DrawsEveryLineThatStartsInsideTheBox) {
  Platform platform;
  BuiltinFontTable fonts;
  const SkPaint paint = fonts.Paint();
  TestCanvas canvas(200, 300);
  SkPaint::FontMetrics metrics;
  paint.getFontMetrics(&metrics);
  const float step = 18 + 4;
  // A box well below the canvas top, three lines high and a little.
  const float top = 120;
  const float bottom = top + 3 * step + 2;
  Laid laid;
  LayOut(&laid, u"one two three four five six seven", paint, canvas.Canvas(), 0, top,
         static_cast<float>(Width(u"three", paint)) + 1, bottom);
  const TEXT_LAYOUT& layout = laid.Layout;
  ASSERT_EQ(layout.LineCount, 3);  // the fourth line starts inside the box (its top at bottom - 2)
  EXPECT_LT(layout.LineBaselines[3] + metrics.fAscent, bottom);
  EXPECT_GE(layout.LineBaselines[3] + step + metrics.fAscent, bottom);
  EXPECT_GT(
      canvas.Inked(0, static_cast<int>(layout.LineBaselines[2]) - 10, 200, static_cast<int>(layout.LineBaselines[2])),
      0);
  EXPECT_EQ(canvas.Inked(0, static_cast<int>(bottom) + 24, 200, 300), 0);

  // The one-line modes draw a single line however long the text.
  for (UINT8 mode : {kWrapOneLineWords, kWrapOneLineChars}) {
    TestCanvas one(200, 300);
    Laid single;
    LayOut(&single, u"one two three four five six seven", paint, one.Canvas(), 0, 0, 60, 300, mode);
    EXPECT_EQ(single.Layout.LineCount, 0);
    EXPECT_EQ(TextLayoutCountLines(&single.Layout), 1u);
    EXPECT_GT(one.Inked(0, 0, 200, static_cast<int>(step)), 0);
    EXPECT_EQ(one.Inked(0, static_cast<int>(step) + 2, 200, 300), 0) << int(mode);
  }
}

TEST(TextLayout, HitTestsFindTheNearestCharacter) {
  Platform platform;
  BuiltinFontTable fonts;
  const SkPaint paint = fonts.Paint();
  TestCanvas canvas(300, 100);
  Laid laid;
  LayOut(&laid, u"\x1b[0;31;0mabc def\nxy", paint, canvas.Canvas(), 0, 0, 300, 100);
  const TEXT_LAYOUT& layout = laid.Layout;
  const auto w = [&](const char16_t* text) { return static_cast<float>(Width(text, paint)); };
  EXPECT_EQ(TextLayoutHitTestLineX(&layout, 0, 0), 0u);
  EXPECT_EQ(TextLayoutHitTestLineX(&layout, 0, w(u"a") + 1), 1u);   // just past a: after it
  EXPECT_EQ(TextLayoutHitTestLineX(&layout, 0, w(u"ab") - 1), 2u);  // near the end of b
  EXPECT_EQ(TextLayoutHitTestLineX(&layout, 0, 1000), 7u);          // past the end of the line
  EXPECT_EQ(TextLayoutHitTestLineX(&layout, 1, w(u"x") + 1), 9u);   // second line, counted in the text
  EXPECT_EQ(TextLayoutHitTestX(&layout, 3, 0, w(u"a") + 1), 2u);
  EXPECT_EQ(TextLayoutHitTestX(&layout, 4, 0, w(u"a") + 1), 1u);
  EXPECT_EQ(TextLayoutHitTestX(&layout, 1, 0, w(u"a") + 1), 0u);
  EXPECT_EQ(TextLayoutHitTestX(&layout, 1, 0, w(u"ab")), 2u);  // exactly on a boundary
  EXPECT_EQ(TextLayoutHitTestX(&layout, 1, 0, 1000), 7u);      // at the newline
  EXPECT_EQ(TextLayoutHitTestLineX(&layout, 7, 10), 0u);       // no such line
}

}  // namespace
