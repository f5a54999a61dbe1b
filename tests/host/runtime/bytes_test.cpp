#include "runtime/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteReader, ReadsUnalignedLittleEndianFields) {
  // A load option: attributes, path length, description, path, optional data.
  const std::vector<UINT8> option = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 'O',  0,   'S',
                                     0,    0,    0,    0x7F, 0xFF, 0x04, 0x00, 0xAA, 0xBB};
  ByteReader in(option);
  in.Skip(1);  // start at an odd offset
  EXPECT_EQ(in.Read<UINT32>(), 1u);
  EXPECT_EQ(in.Read<UINT16>(), 2u);
  const Bytes description = in.ReadWideString();
  EXPECT_EQ(description.size(), 6u) << "the terminator is part of the string";
  EXPECT_EQ(description[2], 'S');
  const Bytes path = in.ReadBytes(4);
  EXPECT_EQ(path[0], 0x7F);
  EXPECT_EQ(in.Offset(), 17u);
  EXPECT_EQ(in.Remaining(), 2u);
  EXPECT_EQ(in.Rest().size(), 2u);
  EXPECT_TRUE(in.Ok());
}

TEST(ByteReader, AnOverrunFailsForGood) {
  const std::vector<UINT8> bytes = {1, 2, 3};
  ByteReader in(bytes);
  EXPECT_EQ(in.Read<UINT16>(), 0x0201u);
  EXPECT_EQ(in.Read<UINT16>(), 0u);
  EXPECT_FALSE(in.Ok());
  EXPECT_EQ(in.Read<UINT8>(), 0u) << "a read that would fit after a failure still fails";
  EXPECT_TRUE(in.ReadBytes(0).empty());
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_TRUE(in.Rest().empty());

  ByteReader huge(bytes);
  EXPECT_TRUE(huge.ReadBytes(~UINTN{0}).empty());
  EXPECT_FALSE(huge.Ok());
}

TEST(ByteReader, WideStringNeedsItsTerminatorInside) {
  const std::vector<UINT8> unterminated = {'a', 0, 'b', 0, 0};
  ByteReader in(unterminated);
  EXPECT_TRUE(in.ReadWideString().empty());
  EXPECT_FALSE(in.Ok());

  // The terminator is a whole unit, not a zero byte of one unit and the next.
  const std::vector<UINT8> split = {0x00, 0x41, 0x00, 0x00};
  ByteReader units(split);
  EXPECT_EQ(units.ReadWideString().size(), 4u);
}

TEST(ByteReader, AtReadsFromAnAbsoluteOffset) {
  const std::vector<UINT8> bytes = {0, 1, 2, 3, 4};
  ByteReader in(bytes);
  in.Skip(4);
  ByteReader at = in.At(1);
  EXPECT_EQ(at.Read<UINT8>(), 1u);
  EXPECT_EQ(at.Remaining(), 3u);
  EXPECT_TRUE(in.At(5).Ok());
  EXPECT_EQ(in.At(5).Remaining(), 0u);
  EXPECT_FALSE(in.At(6).Ok());

  in.Skip(2);
  EXPECT_FALSE(in.At(0).Ok()) << "a failed reader gives failed readers";
}

}  // namespace
