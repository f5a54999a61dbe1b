#include "core/hii/display_services.h"

#include <gtest/gtest.h>

TEST(ShiftStateMatches, APairInThePatternAsksForEitherKey) {
  constexpr UINT32 kValid = 0x80000000, kLeftShift = 0x02, kBothShifts = 0x03, kLeftAlt = 0x20, kBothLogos = 0xC0;
  EXPECT_TRUE(ShiftStateMatches(kValid | kLeftShift, kValid | kBothShifts));
  EXPECT_FALSE(ShiftStateMatches(kValid, kValid | kBothShifts));
  EXPECT_TRUE(ShiftStateMatches(kLeftShift, kLeftShift | kValid));  // the valid bit does not count
  EXPECT_FALSE(ShiftStateMatches(kLeftShift | kLeftAlt, kBothShifts));
  EXPECT_TRUE(ShiftStateMatches(0x40 | kLeftShift, kBothLogos | kBothShifts));
  EXPECT_FALSE(ShiftStateMatches(kLeftShift, kBothLogos | kBothShifts));
}

TEST(AnsiEscapeParse, ReadsUpToThreeNumbersBeforeTheFinalM) {
  UINT8 a = 0, b = 0, c = 0;
  EXPECT_EQ(AnsiEscapeParse(u"\x1b[1;33;44mtext", &a, &b, &c), 9u);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 33);
  EXPECT_EQ(c, 44);
  EXPECT_EQ(AnsiEscapeParse(u"\x1b[m", &a, &b, &c), 2u);
  EXPECT_EQ(AnsiEscapeParse(u"[1m", &a, &b, &c), 0u);
  EXPECT_EQ(AnsiEscapeParse(u"\x1b[1;2;3333333m", &a, &b, &c), 0u);  // no "m" within the window
  EXPECT_EQ(AnsiEscapeParse(u"\x1b[1", &a, &b, &c), 0u);
}

TEST(ImageScaleBilinear, RepeatsTheLastColumnAndRowInsteadOfReadingPastThem) {
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL source[4] = {{0, 0, 0, 0}, {200, 0, 0, 0}, {0, 100, 0, 0}, {200, 100, 0, 0}};
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL out[16];
  for (auto& pixel : out) pixel = {1, 1, 1, 0xAB};
  ImageScaleBilinear(source, 2, 2, out, 4, 4);
  EXPECT_EQ(out[0].Blue, 0);
  EXPECT_EQ(out[1].Blue, 100);  // halfway between the two columns
  EXPECT_EQ(out[2].Blue, 200);
  EXPECT_EQ(out[3].Blue, 200);  // past the last column: the last column again
  EXPECT_EQ(out[3 * 4].Green, 100);
  EXPECT_EQ(out[15].Blue, 200);
  EXPECT_EQ(out[15].Green, 100);
  EXPECT_EQ(out[5].Reserved, 0xAB);  // not written
}
