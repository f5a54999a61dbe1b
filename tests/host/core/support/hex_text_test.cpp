#include "core/support/hex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/pool.h"
#include "tests/host/core/support/pool_watch.h"
#include "tests/platform/platform.h"

namespace {

TEST(HexTextToBytes, DecodesTheLeadingDigitsLittleEndian) {
  const struct {
    const CHAR16* text;
    UINTN room;
    EFI_STATUS status;
    UINTN size;
    UINTN digits;
    std::vector<UINT8> bytes;
  } cases[] = {
      {u"1234", 4, EFI_SUCCESS, 2, 4, {0x34, 0x12}},       {u"abc", 2, EFI_SUCCESS, 2, 3, {0xBC, 0x0A}},
      {u"abc", 1, EFI_BUFFER_TOO_SMALL, 2, 3, {}},         {u"xyz", 4, EFI_SUCCESS, 0, 0, {}},
      {u"aBcD&NAME=", 2, EFI_SUCCESS, 2, 4, {0xCD, 0xAB}}, {u"0001", 2, EFI_SUCCESS, 2, 4, {0x01, 0x00}},
  };
  for (const auto& c : cases) {
    std::vector<UINT8> buffer(c.room, 0xEE);
    UINTN size = c.room;
    UINTN digits = 99;
    EXPECT_EQ(HexTextToBytes(buffer.data(), &size, c.text, &digits), c.status);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(digits, c.digits);
    if (c.status == EFI_SUCCESS) {
      EXPECT_EQ(std::vector<UINT8>(buffer.begin(), buffer.begin() + size), c.bytes);
    }
  }
  UINTN size = 1;
  UINT8 byte;
  EXPECT_EQ(HexTextToBytes(&byte, &size, u"7", nullptr), EFI_SUCCESS);  // the digit count is optional
  EXPECT_EQ(byte, 0x07);
}

TEST(HexTextToWideString, FourDigitsMakeOneUnit) {
  CHAR16 buffer[4] = {};
  UINTN size = sizeof(buffer);
  UINTN digits = 0;
  EXPECT_EQ(HexTextToWideString(buffer, &size, u"00410042&", &digits), EFI_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(digits, 8u);
  EXPECT_EQ(std::u16string(buffer, 2), u"AB");

  size = 2;
  EXPECT_EQ(HexTextToWideString(buffer, &size, u"00410042", nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 4u);
}

TEST(HexTextToWideString, ShortLastGroupStaysInsideTheBuffer) {
  // Five digits need two units: four bytes, more than (5 + 1) / 2.
  std::vector<CHAR16> buffer(2, u'#');
  UINTN size = 3;
  EXPECT_EQ(HexTextToWideString(buffer.data(), &size, u"00410", nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(HexTextToWideString(buffer.data(), &size, u"00412", nullptr), EFI_SUCCESS);
  EXPECT_EQ(buffer[0], u'A');
  EXPECT_EQ(buffer[1], 0x2);
}

TEST(BytesToHexTextReversed, PrintsTheNumberBackFromItsEnd) {
  CHAR16 text[8];
  std::fill(std::begin(text), std::end(text), u'.');
  const UINT8 bytes[] = {0x34, 0x12, 0xAB};
  UINTN length = 0;
  BytesToHexTextReversed(text, &length, bytes, 3, 7);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(std::u16string(text), u".AB1234");

  // Only bytes whose digits fit at or after the text's start are printed.
  std::fill(std::begin(text), std::end(text), u'.');
  BytesToHexTextReversed(text, &length, bytes, 3, 5);
  EXPECT_EQ(std::u16string(text), u".1234");
}

TEST(ConfigValueToHexText, NumbersAndStrings) {
  Platform platform;
  PoolWatch pool;
  const struct {
    std::vector<UINT8> value;
    std::u16string text;
  } cases[] = {
      {{0x34, 0x12}, u"1234"},
      {{0x01}, u"01"},
      {{}, u""},
      {{0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}, u"0123456789ABCDEF"},
      {{'H', 0, 'i', 0, 0, 0, 'x', 0, 'y', 0, 'z', 0}, u"00480069"},
      // A value without a terminator ends with its last byte.
      {{'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0}, u"00610062006300640065"},
      {{'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e'}, u"0061006200630064"},
  };
  for (const auto& c : cases) {
    // An exact-size heap block, so that any read past the value shows.
    auto* value = static_cast<UINT8*>(std::malloc(c.value.size() + 1)) + 1;
    std::copy(c.value.begin(), c.value.end(), value);
    CHAR16* text = nullptr;
    UINTN size = 0;
    EXPECT_EQ(ConfigValueToHexText(&text, &size, value, c.value.size()), EFI_SUCCESS);
    EXPECT_EQ(std::u16string(text), c.text);
    EXPECT_EQ(size, (c.text.size() + 1) * sizeof(CHAR16));
    FreePool(text);
    std::free(value - 1);
  }

  CHAR16* text = nullptr;
  UINTN size = 0;
  const UINT8 value[] = {1, 2};
  pool.FailNextAllocation();
  EXPECT_EQ(ConfigValueToHexText(&text, &size, value, 2), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(WideStringToHexText, LowerCaseFourDigitsACharacter) {
  CHAR16 text[18];
  UINTN size = sizeof(text);
  EXPECT_EQ(WideStringToHexText(text, &size, u"A\u00abZ"), EFI_SUCCESS);
  EXPECT_EQ(size, 26u);
  EXPECT_EQ(std::u16string(text), u"004100ab005a");

  size = 25;
  EXPECT_EQ(WideStringToHexText(text, &size, u"A\u00abZ"), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 26u);
}

TEST(BytesToHexTextLower, MemoryOrder) {
  CHAR16 text[7];
  const UINT8 bytes[] = {0xAB, 0x01, 0xF0};
  BytesToHexTextLower(text, bytes, 3);
  EXPECT_EQ(std::u16string(text), u"ab01f0");
}

}  // namespace
