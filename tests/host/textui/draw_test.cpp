/*
 * Draws text, rectangles and boxes into the shared screen image and reads characters and
 * attributes back from it; the plain tests check wrapping, width, number and string helpers by
 * what they return. Positions are zero-based in an image 100 columns wide, and the drawing calls
 * take the column before the row. ImageAttribute keeps that order, but ImageRow takes the row
 * first, then the column and the number of cells. An attribute holds the background in its high
 * four bits and the foreground in its low four.
 */
#include "textui/draw.h"

#include <gtest/gtest.h>

#include <string>

#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/support/pool.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/text_services.h"
#include "textui/text_width.h"

namespace {

// A wrapped text with its line ends shown as "|".
std::string Wrapped(const CHAR16* text, UINTN width, UINTN* lines) {
  // The wrapped text is a new pool block, held here only until its characters are copied out.
  PoolPtr<CHAR16> wrapped(TuiWrapText(text, width, lines));
  std::string out;
  // A null result gives an empty string. A wide glyph comes out as "?".
  for (const CHAR16* at = wrapped.Get(); at && *at; ++at) out += *at == u'\n' ? '|' : CellAscii(*at);
  return out;
}

constexpr CHAR16 kWide = 0x4E2D;  // a CJK ideograph: a glyph two cells wide

}  // namespace

TEST_F(TextScreenTest, TextWithAttributeZeroKeepsTheCellsColoursAndEscapesRecolour) {
  // Gives the cells an attribute that differs from the screen's default, so that text drawn with
  // attribute 0 can be seen to leave it alone.
  TuiFillRect(0, 2, 40, 1, 0x70);
  TuiDrawText(1, 2, u"plain", 0);
  EXPECT_EQ(ImageRow(2, 1, 5), "plain");
  EXPECT_EQ(ImageAttribute(1, 2), 0x70);

  // Intensity 1, light-gray foreground, blue background for the rest of the text.
  TuiDrawText(10, 2, u"ab\x1b[1;37;44mcd", 0x07);
  EXPECT_EQ(ImageRow(2, 10, 4), "abcd");
  EXPECT_EQ(ImageAttribute(11, 2), 0x07);
  // Blue background is 1 in the high half; light gray 7 plus the intensity bit 8 gives F in the
  // low half.
  EXPECT_EQ(ImageAttribute(12, 2), 0x1F);
  EXPECT_EQ(ImageAttribute(13, 2), 0x1F);
  // An escape without numbers gives the text its own attribute back.
  TuiDrawText(20, 2, u"\x1b[44mx\x1b[my", 0x0E);
  // Only the background was named, so the foreground E of the call stays: 0x0E becomes 0x1E.
  EXPECT_EQ(ImageAttribute(20, 2), 0x1E);
  EXPECT_EQ(ImageAttribute(21, 2), 0x0E);
}

TEST_F(TextScreenTest, TextStopsAtTheEndOfItsRow) {
  struct CASE {
    UINT16 column;
    std::u16string text;
    std::string drawn;  // the last columns of the row
  };
  const CASE cases[] = {
      {95, u"abcdefghij", "abcde"},
      {98, u"xy", "xy"},
      {98, std::u16string(u"x") + kWide, "x "},  // a wide glyph that would reach past the row
  };
  for (const CASE& c : cases) {
    // Starts each case from blanks, so that the "y" the second case leaves in column 99 cannot
    // show up in the third.
    TuiClearScreenBuffer(0);
    TuiDrawText(c.column, 4, c.text.c_str(), 0x1F);
    EXPECT_EQ(ImageRow(4, c.column, c.drawn.size()), c.drawn) << c.column;
    // The characters that do not fit are dropped, not carried over to the start of the next row.
    EXPECT_EQ(ImageRow(5, 0, 10), std::string(10, ' '));
  }
  TuiDrawText(0, 31, u"below the screen", 0x1F);
  TuiDrawText(100, 0, u"right of it", 0x1F);
  EXPECT_EQ(ImageRow(0, 0, 10), std::string(10, ' '));
}

TEST_F(TextScreenTest, JustifiedTextCentresCutsAndAligns) {
  const std::u16string thirty(30, u'c');
  TuiDrawJustifiedText(10, 30, 1, TUI_JUSTIFY_CENTER, thirty.c_str(), 0);
  // The field runs from column 10 up to but not including 30, so 20 of the 30 characters are kept.
  // The blanks on both sides, columns 9 and 30, show that nothing spills out.
  EXPECT_EQ(ImageRow(1, 9, 22), " " + std::string(20, 'c') + " ");

  TuiDrawJustifiedText(10, 30, 2, TUI_JUSTIFY_CENTER, u"mid", 0);
  EXPECT_EQ(ImageRow(2, 17, 5), " mid ");  // from 10 + (20 - 3) / 2
  TuiDrawJustifiedText(10, 30, 3, TUI_JUSTIFY_RIGHT, u"end", 0);
  // The text ends in column 29, the last one before the right edge.
  EXPECT_EQ(ImageRow(3, 26, 5), " end ");
  TuiDrawJustifiedText(10, 30, 4, TUI_JUSTIFY_LEFT, u"start", 0);
  EXPECT_EQ(ImageRow(4, 9, 7), " start ");
}

TEST(TextWrap, BreaksAtSpacesInsideWordsAndAtLineEnds) {
  Platform platform;
  struct CASE {
    const CHAR16* text;
    UINTN width;
    const char* wrapped;
    UINTN lines;
  };
  // Each line, the last one too, gets a line end. At width 6 the break falls on the space after
  // "abcd", and that space is dropped. At width 4 the line is cut without reaching the space,
  // which then opens the next line and is not taken as a break there. CR LF counts as one line
  // end.
  const CASE cases[] = {
      {u"abcd efgh", 6, "abcd|efgh|", 2},
      {u"abcd efgh", 4, "abcd| efg|h|", 3},  // no space inside the first four characters
      {u"abcd efgh", 20, "abcd efgh|", 1},
      {u"one\r\ntwo\rthree\nfour", 10, "one|two|three|four|", 4},
      {u"ab", 0, "a|b|", 2},  // no character fits: each line still takes one
  };
  for (const CASE& c : cases) {
    UINTN lines = 0;
    EXPECT_EQ(Wrapped(c.text, c.width, &lines), c.wrapped) << c.width;
    EXPECT_EQ(lines, c.lines);
  }
  // A wide glyph never fits one cell, and the wrap still ends.
  const CHAR16 wide[] = {kWide, kWide, 0};
  UINTN lines = 0;
  EXPECT_EQ(Wrapped(wide, 1, &lines), "?|?|");
  EXPECT_EQ(lines, 2u);
}

// The first twelve characters are the five of the escape and "red red". The last space among them
// follows the first "red", so the line ends there. The next line repeats the escape, because a
// line drawn on its own would otherwise lose the red.
TEST(TextWrap, CarriesTheColourIntoTheNextLine) {
  Platform platform;
  UINTN lines = 0;
  PoolPtr<CHAR16> wrapped(TuiWrapText(u"\x1b[31mred red red", 12, &lines));
  ASSERT_TRUE(wrapped);
  // The escape is measured like other characters, so the first line breaks early.
  EXPECT_EQ(std::u16string(wrapped.Get()), std::u16string(u"\x1b[31mred\n\x1b[31mred red\n"));
  EXPECT_EQ(lines, 2u);
}

TEST_F(TextScreenTest, WrappedTextDrawsAtMostItsLines) {
  // Five cells wrap the text into "one", "two" and "three"; the height of 2 drops the third line.
  TuiDrawWrappedText(2, 10, 5, 2, u"one two three", 0x1F);
  EXPECT_EQ(ImageRow(10, 2, 5), "one  ");
  EXPECT_EQ(ImageRow(11, 2, 5), "two  ");
  EXPECT_EQ(ImageRow(12, 2, 5), "     ");
}

TEST_F(TextScreenTest, RectanglesKeepToTheScreen) {
  struct CASE {
    UINT16 column, row, width, height;
    UINT16 lastColumn, lastRow;  // the last cell filled; 0xFFFF: nothing
  };
  const CASE cases[] = {
      {10, 10, 5, 3, 14, 12},
      {90, 28, 20, 10, 98, 29},  // reaches the last column and the bottom row: stops short of
                                 // both
      {99, 5, 3, 3, 0xFFFF, 0},
      {5, 30, 3, 3, 0xFFFF, 0},
      {200, 200, 5, 5, 0xFFFF, 0},
  };
  for (const CASE& c : cases) {
    TuiClearScreenBuffer(0);
    TuiFillRect(c.column, c.row, c.width, c.height, 0x4F);
    UINTN filled = 0;
    // Counting over the whole image also finds cells filled outside the rectangle.
    for (UINTN cell = 0; cell < kTuiScreenCells; ++cell) filled += gTuiScreen->Attributes[cell] == 0x4F;
    if (c.lastColumn == 0xFFFF) {
      EXPECT_EQ(filled, 0u) << c.column << "," << c.row;
      continue;
    }
    // For the rectangle at 90,28 this is (98 - 90 + 1) * (29 - 28 + 1) = 18 cells.
    EXPECT_EQ(filled, UINTN(c.lastColumn - c.column + 1) * (c.lastRow - c.row + 1)) << c.column << "," << c.row;
    EXPECT_EQ(ImageAttribute(c.lastColumn, c.lastRow), 0x4F);
  }
}

TEST_F(TextScreenTest, RectangleBlanksAWideGlyphItCutsInHalf) {
  const CHAR16 wide[] = {kWide, 0};
  TuiDrawText(9, 6, wide, 0x07);
  TuiMarkAllRowsDirty();
  TuiFlushScreen();
  TuiFillRect(10, 6, 5, 1, 0x70);
  // The glyph covers columns 9 and 10 and the rectangle starts at 10. Column 9 lies outside the
  // rectangle but must be blanked too, since half a glyph cannot be shown.
  EXPECT_EQ(gTuiScreen->Characters[6 * 100 + 9], u' ');
}

TEST_F(TextScreenTest, ShadowBoxWithBorder) {
  TuiDrawShadowBox(10, 5, 8, 4, 0x1F, TRUE, TRUE);
  EXPECT_EQ(ImageRow(5, 10, 8), "+------+");
  EXPECT_EQ(ImageRow(6, 10, 8), "|      |");
  EXPECT_EQ(ImageRow(8, 10, 8), "+------+");
  EXPECT_EQ(ImageAttribute(10, 5), 0x1F);
  // The shadow: two columns right of the box and one row below it, black.
  EXPECT_EQ(ImageAttribute(18, 6), 0x00);
  EXPECT_EQ(ImageAttribute(19, 9), 0x00);
  // The box covers columns 10 to 17, so its shadow ends at column 19. Below the box it starts two
  // columns in, at column 12, and column 11 keeps the screen's attribute.
  EXPECT_EQ(ImageAttribute(20, 9), 0x07);
  EXPECT_EQ(ImageAttribute(11, 9), 0x07);
}

TEST(TextServices, NumbersTwoDigitsAndStrippedEscapes) {
  Platform platform;
  // Reading stops at the first character that is not a digit of the base, and the digits before it
  // count.
  EXPECT_EQ(TuiTextToNumber(u"1234x5", 10), 1234u);
  EXPECT_EQ(TuiTextToNumber(u"fF1g", 16), 0xFF1u);
  // A negative number comes back as its two's complement in 64 bits.
  EXPECT_EQ(TuiTextToNumber(u"-42", kTuiSignedDecimal), static_cast<UINT64>(-42));
  EXPECT_EQ(TuiTextToNumber(u"42", kTuiSignedDecimal), 42u);
  EXPECT_EQ(TuiTextToNumber(u"42", 8), 0u);

  // The constant counts bytes, so it is divided to get the number of characters.
  CHAR16 buffer[kTuiTwoDigitsBytes / sizeof(CHAR16)];
  EXPECT_EQ(std::u16string(TuiFormatTwoDigits(7, buffer)), u"07");
  EXPECT_EQ(std::u16string(TuiFormatTwoDigits(42, buffer)), u"42");

  PoolPtr<CHAR16> stripped(StripAnsiEscapes(u"a\x1b[1;31mb\\x1b[0mc"));
  EXPECT_EQ(std::u16string(stripped.Get()), u"abc");
  EXPECT_EQ(StripAnsiEscapes(nullptr), nullptr);
}

TEST(TextWidth, WideGlyphsTakeTwoCells) {
  Platform platform;
  const CHAR16 mixed[] = {u'a', kWide, u'b', 0};
  EXPECT_EQ(TuiTextWidth(mixed), 4u);
  EXPECT_TRUE(TuiIsWideChar(kWide));
  EXPECT_FALSE(TuiIsWideChar(u'a'));
  // After "a" one cell is left, which the wide glyph does not fit; with three cells it does.
  EXPECT_EQ(TuiFitChars(mixed, 2), 1u);
  EXPECT_EQ(TuiFitChars(mixed, 3), 2u);
  EXPECT_EQ(TuiMeasureWidestLine(u"ab\r\nabcd\nabc"), 4u);
  EXPECT_EQ(TuiCountLines(u"ab\r\nabcd\nabc"), 3u);
}

TEST(TextServices, StringAddedInEveryLanguage) {
  Platform platform;
  const EFI_HII_HANDLE handle = InstallOwnStrings(platform, {{1, u"English"}});
  EXPECT_EQ(HiiAddStringAllLanguages(handle, u"SATA 1"), kNoStringId);  // no language offered yet

  static CHAR16 english[] = u"en-US";
  // Static storage keeps the global list pointing at live entries even if the ASSERT below leaves
  // the test early.
  static LANGUAGE_ENTRY languages[] = {{nullptr, english, nullptr, 0}};
  gLanguageList = languages;
  gLanguageCount = 1;
  const EFI_STRING_ID id = HiiAddStringAllLanguages(handle, u"SATA 1");
  ASSERT_NE(id, kNoStringId);
  EXPECT_EQ(platform.Hii().String(handle, id, "en-US"), std::u16string(u"SATA 1"));
  // A further string gets an identifier of its own and does not replace the first.
  EXPECT_NE(HiiAddStringAllLanguages(handle, u"SATA 2"), id);
  // The list is global, so it is emptied again for the tests that follow.
  gLanguageList = nullptr;
  gLanguageCount = 0;
}
