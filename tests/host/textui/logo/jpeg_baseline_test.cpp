#include "textui/logo/jpeg_baseline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The 2-D inverse DCT of T.81 (A.3.3), in floating point.
double Idct2D(const INT16* coefficients, UINTN x, UINTN y) {
  double sum = 0;
  for (UINTN v = 0; v < 8; ++v) {
    for (UINTN u = 0; u < 8; ++u) {
      const double cu = u == 0 ? std::numbers::sqrt2 / 2 : 1;
      const double cv = v == 0 ? std::numbers::sqrt2 / 2 : 1;
      sum += cu * cv * coefficients[v * 8 + u] * std::cos((2.0 * x + 1) * u * std::numbers::pi / 16) *
             std::cos((2.0 * y + 1) * v * std::numbers::pi / 16);
    }
  }
  return sum / 4;
}

TEST(JpegIdct1D, RowsThenColumnsGiveTheTransform) {
  // Each basis pattern alone, and all of them at once with mixed signs.
  std::vector<std::vector<INT16>> blocks;
  for (UINTN i = 0; i < 64; ++i) {
    blocks.emplace_back(64, 0);
    blocks.back()[i] = 400;
  }
  blocks.emplace_back(64);
  for (UINTN i = 0; i < 64; ++i) blocks.back()[i] = static_cast<INT16>((i % 3 == 0 ? -1 : 1) * (200 - 3 * i));

  for (const std::vector<INT16>& coefficients : blocks) {
    INT16 block[64];
    std::copy(coefficients.begin(), coefficients.end(), block);
    for (UINTN row = 0; row < 8; ++row) JpegIdct1D(block + row * 8, 1);
    for (UINTN column = 0; column < 8; ++column) JpegIdct1D(block + column, 8);
    for (UINTN i = 0; i < 64; ++i) {
      // Each step rounds down, so the result may sit a few levels below the exact one.
      EXPECT_NEAR(block[i], Idct2D(coefficients.data(), i % 8, i / 8), 6) << "pixel " << i;
    }
  }
}

TEST(JpegBuildHuffmanTriples, GivesTheCanonicalCodes) {
  // T.81 table K.3, the luminance DC codes.
  std::vector<UINT8> table = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  for (UINT8 symbol = 0; symbol < 12; ++symbol) table.push_back(symbol);
  JPEG_HUFFMAN_TABLE triples;
  ASSERT_TRUE(JpegBuildHuffmanTriples(triples, Bytes(table.data(), table.size())));
  const JPEG_HUFFMAN_TRIPLE expected[] = {
      {2, 0b00, 0},        {3, 0b010, 1},        {3, 0b011, 2},          {3, 0b100, 3},    {3, 0b101, 4},
      {3, 0b110, 5},       {4, 0b1110, 6},       {5, 0b11110, 7},        {6, 0b111110, 8}, {7, 0b1111110, 9},
      {8, 0b11111110, 10}, {9, 0b111111110, 11}, {kJpegTriplesEnd, 0, 0}};
  for (UINTN i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(triples[i].Length, expected[i].Length) << i;
    EXPECT_EQ(triples[i].Code, expected[i].Code) << i;
    EXPECT_EQ(triples[i].Symbol, expected[i].Symbol) << i;
  }
}

TEST(JpegYCbCrToRgb, ClampsEachChannelToAByte) {
  EXPECT_EQ(JpegYCbCrToRgb(128, 0, 0), 0x808080u);
  EXPECT_EQ(JpegYCbCrToRgb(255, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(JpegYCbCrToRgb(300, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(JpegYCbCrToRgb(-20, 0, 0), 0x000000u);
  // Full red and blue chroma over mid grey: red and blue saturate, green falls.
  EXPECT_EQ(JpegYCbCrToRgb(128, 127, 127) & 0xFF00FFu, 0xFF00FFu);
  EXPECT_EQ(JpegYCbCrToRgb(128, -128, -128) & 0xFF00FFu, 0x000000u);
}

}  // namespace
