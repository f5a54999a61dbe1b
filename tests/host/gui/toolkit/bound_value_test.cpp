// Bound values to and from their wide texts, in every base and type, and the ownership of the
// values and descriptors made here: passwords leave no trace in freed memory.
#include "gui/toolkit/bound_value.h"

#include <gtest/gtest.h>

#include <string>

#include "core/support/pool.h"
#include "tests/platform/platform.h"

namespace {

// Takes ownership of the text that the conversion allocates and frees it after copying. A null
// result becomes "<null>", which keeps "no text at all" apart from the empty text that an unknown
// base gives.
std::u16string TextOf(const void* raw, UINT32 type, UINT8 base) {
  CHAR16* text = nullptr;
  BoundValueToText(raw, &text, type, base);
  if (text == nullptr) return u"<null>";
  std::u16string out(text);
  FreePool(text);
  return out;
}

// The raw value that text reads back as, or -12345 for none.
INT64 ValueOf(const CHAR16* text, UINT32 type, UINT8 base) {
  void* value = reinterpret_cast<void*>(1);  // marks "left as it was"
  TextToBoundValue(text, &value, type, base);
  // This test has to come before the read below, since the marker is no real address. Eight bytes
  // are then read whatever the type, so cases that expect a value use a 64-bit type.
  if (value == reinterpret_cast<void*>(1)) return -99999;
  if (value == nullptr) return -12345;
  const INT64 read = *static_cast<INT64*>(value);
  FreePool(value);
  return read;
}

TEST(BoundValue, IntegersShowInTheirBase) {
  Platform platform;
  const UINT8 u8 = 0x1F;
  // One byte serves two cases: as VALUE_I8 it is sign-extended to -1, as VALUE_U8 it stays 255
  // even in the signed base. The type decides the sign, not the base.
  const UINT8 allOnes8 = 0xFF;
  const UINT64 allOnes64 = ~UINT64{0};
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not be an int expression.
  const INT32 negative32 = -2147483647 - 1;
  const UINT32 big32 = 0xDEADBEEF;
  const INT64 smallest64 = INT64{-9223372036854775807} - 1;
  struct Case {
    const void* Raw;
    UINT32 Type;
    UINT8 Base;
    std::u16string Text;
  } cases[] = {
      {&u8, VALUE_U8, kBaseHexadecimal, u"1F"},
      {&u8, VALUE_U8, kBaseUnsignedDecimal, u"31"},
      {&allOnes8, VALUE_I8, kBaseSignedDecimal, u"-1"},
      {&allOnes8, VALUE_U8, kBaseSignedDecimal, u"255"},
      {&allOnes64, VALUE_U64, kBaseUnsignedDecimal, u"-1"},  // 64-bit values read as signed
      {&allOnes64, VALUE_U64, kBaseHexadecimal, u"FFFFFFFFFFFFFFFF"},
      {&negative32, VALUE_I32, kBaseSignedDecimal, u"-2147483648"},
      {&big32, VALUE_U32, kBaseHexadecimal, u"DEADBEEF"},
      {&smallest64, VALUE_I64, kBaseSignedDecimal, u"-9223372036854775808"},
      {&u8, VALUE_U8, 7, u""},  // an unknown base leaves the text empty
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.Raw, c.Type, c.Base), c.Text) << c.Type << " base " << int(c.Base);
}

TEST(BoundValue, OtherTypesShowAsTheTableSays) {
  Platform platform;
  EFI_TIME time = {};
  time.Year = 2025;
  time.Month = 7;
  time.Day = 4;
  time.Hour = 9;
  time.Minute = 5;
  time.Second = 3;
  // A value other than 1, so that the expected "1" shows the byte being reduced to true or false
  // and not printed as a number.
  const UINT8 on = 2;
  const UINT8 off = 0;
  EXPECT_EQ(TextOf(&time, VALUE_DATE, 0), u"07/04/2025");
  EXPECT_EQ(TextOf(&time, VALUE_TIME, 0), u"09:05:03");
  EXPECT_EQ(TextOf(&time, VALUE_TIME_SHORT, 0), u"09:05");
  EXPECT_EQ(TextOf(&on, VALUE_BOOLEAN, 0), u"1");
  EXPECT_EQ(TextOf(&off, VALUE_BOOLEAN, 0), u"0");
  EXPECT_EQ(TextOf(u"Fast", VALUE_OPTION_TEXT, 0), u"Fast");
  EXPECT_EQ(TextOf(u"1450 RPM", VALUE_MONITOR_TEXT, 0), u"1450 RPM");
  EXPECT_EQ(TextOf(&on, 118, 0), u"<null>");
}

TEST(BoundValue, TextsReadBackByBase) {
  Platform platform;
  struct Case {
    const CHAR16* Text;
    UINT8 Base;
    INT64 Value;
  } cases[] = {
      {u"1g", kBaseHexadecimal, -12345},  // not hexadecimal: no value
      {u"1g", kBaseUnsignedDecimal, 1},   // decimal reading stops at the letter
      {u"  -42", kBaseSignedDecimal, -42},
      {u"ff", kBaseHexadecimal, 0xFF},
      {u"", kBaseHexadecimal, 0},
      // Every digit counts: a double would round these 16-digit values.
      {u"FFFFFFFFFFFFFFFF", kBaseHexadecimal, -1},
      {u"123456789ABCDEF1", kBaseHexadecimal, 0x123456789ABCDEF1},
      {u"00000000000000012", kBaseHexadecimal, 0x12},    // leading zeros are no overflow
      {u"10000000000000000", kBaseHexadecimal, -12345},  // 17 digits do not fit
      {u"ff", 7, 0xFF},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueOf(c.Text, VALUE_U64, c.Base), c.Value) << std::u16string(c.Text).size();

  // With an unknown base "ff" above still read as hexadecimal, but "xyz" has no digit in either
  // base. Leaving the pointer alone differs from setting it to null, which is what the reserved
  // type does below.
  EXPECT_EQ(ValueOf(u"xyz", VALUE_U32, 7), -99999);  // neither reading: left as it was
  EXPECT_EQ(ValueOf(u"1", VALUE_DATE, 0), -99999);
  EXPECT_EQ(ValueOf(u"1", VALUE_TEXT_RESERVED, 0), -12345);
  // A text value comes back as a pool copy that belongs to the caller.
  void* copy = nullptr;
  TextToBoundValue(u"name", &copy, VALUE_TEXT, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(static_cast<CHAR16*>(copy)), u"name");
  FreePool(copy);
}

TEST(BoundValue, DigitCounts) {
  Platform platform;
  const INT8 minusTwelve = -12;
  const UINT16 hex = 0x1234;
  const UINT32 zero = 0;
  // The minus sign counts as a position, hence 3 for "-12".
  EXPECT_EQ(BoundValueDigitCount(&minusTwelve, kBaseSignedDecimal, VALUE_I8), 3u);
  // The value is widened to 64 bits first: 2^64 - 12 is 18446744073709551604, which has 20 digits.
  EXPECT_EQ(BoundValueDigitCount(&minusTwelve, kBaseUnsignedDecimal, VALUE_I8), 20u);  // as unsigned 64 bits
  EXPECT_EQ(BoundValueDigitCount(&hex, kBaseHexadecimal, VALUE_U16), 4u);
  EXPECT_EQ(BoundValueDigitCount(&hex, 7, VALUE_U16), 0u);
  for (UINT8 base : {kBaseSignedDecimal, kBaseUnsignedDecimal, kBaseHexadecimal}) {
    // Zero counts as no digits in these bases, so a caller that sizes a field from this count has
    // to allow for the "0" itself.
    EXPECT_EQ(BoundValueDigitCount(&zero, base, VALUE_U32), 0u);
  }
}

TEST(BoundValue, PasswordsAreWipedWhenFreed) {
  Platform platform;
  const CHAR16 secret[] = u"Zq8#secret";
  // The terminator is left out, giving 20 bytes for ten characters. The array itself is on the
  // stack, so a match in pool memory can come only from the two copies made below.
  const auto bytes = std::span(reinterpret_cast<const UINT8*>(secret), sizeof(secret) - sizeof(CHAR16));
  void* value = nullptr;
  TextToBoundValue(secret, &value, VALUE_PASSWORD, 0);
  ASSERT_NE(value, nullptr);
  CHAR16* shown = nullptr;
  BoundValueToText(value, &shown, VALUE_PASSWORD, 0);
  ASSERT_NE(shown, nullptr);
  // The type passed here selects the wipe. The shown text is a second copy of the password and
  // needs the same treatment as the value.
  FreeBoundValue(value, VALUE_PASSWORD);
  FreeBoundValue(shown, VALUE_PASSWORD);
  EXPECT_FALSE(platform.Memory().Holds(bytes));
}

TEST(BoundValue, DescriptorsFreeTheirOptionsWhateverTheirCount) {
  Platform platform;
  // Taken before the first allocation, so that the final check lists each block made here and
  // still alive.
  const UINT64 mark = platform.Memory().Mark();
  constexpr UINT32 kOptions = 300;  // more than a byte can count
  auto* descriptor = static_cast<VALUE_DESC_OPTIONS_RECORD*>(PoolAllocZeroed(sizeof(VALUE_DESC_OPTIONS_RECORD)));
  descriptor->Kind = VALUE_DESC_OPTIONS;
  descriptor->OptionCount = kOptions;
  descriptor->Options = static_cast<VALUE_OPTION*>(PoolAllocZeroed(kOptions * sizeof(VALUE_OPTION)));
  // Texts go on entries 0, 7, up to 294, which makes 43. A count cut to a byte would be 300 - 256
  // = 44 and would leave the 36 texts from entry 49 on unfreed. The entries between have null
  // texts, which the release must accept.
  for (UINT32 i = 0; i < kOptions; i += 7) descriptor->Options[i].Text = static_cast<CHAR16*>(PoolAllocZeroed(4));
  FreeValueDescriptor(descriptor, VALUE_DESC_OPTIONS);

  auto* range = static_cast<VALUE_DESC_RANGE32*>(PoolAllocZeroed(sizeof(VALUE_DESC_RANGE32)));
  FreeValueDescriptor(range, VALUE_DESC_U32);
  FreeValueDescriptor(nullptr, VALUE_DESC_OPTIONS);
  EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
}

}  // namespace
