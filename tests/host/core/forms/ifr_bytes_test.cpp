// The readers of IFR bytes: no opcode, scope or field is read past the bytes given.
#include "core/forms/ifr_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IfrBytes, OpcodesThatDoNotFitAreNotRead) {
  const std::vector<UINT8> ifr = {EFI_IFR_TEXT_OP, 8, 1, 0, 2, 0, 3, 0,  // a whole TEXT
                                  EFI_IFR_TEXT_OP, 0,                    // length 0
                                  EFI_IFR_TEXT_OP, 1,                    // length 1
                                  EFI_IFR_TEXT_OP, 9, 0};                // longer than what is left
  const Bytes bytes(ifr.data(), ifr.size());
  const IFR_OPCODE text = IfrOpcodeAt(bytes, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text.Length, 8);
  EXPECT_EQ(text.Field<UINT16>(6), 3);
  EXPECT_EQ(text.Field<UINT16>(7), 0);  // reaches past the opcode's own length
  EXPECT_EQ(text.Field<UINT64>(2), 0u);
  EXPECT_FALSE(IfrOpcodeAt(bytes, 8));
  EXPECT_FALSE(IfrOpcodeAt(bytes, 10));
  EXPECT_FALSE(IfrOpcodeAt(bytes, 12));
  EXPECT_FALSE(IfrOpcodeAt(bytes, ifr.size() - 1));
  EXPECT_FALSE(IfrOpcodeAt(bytes, ifr.size() + 100));
}

TEST(IfrBytes, ScopesEndAtTheirEndOrAtTheBytesEnd) {
  // SUPPRESS_IF { TRUE  FORM { END } END }  TEXT, then a FORM that is never closed.
  const std::vector<UINT8> ifr = {
      EFI_IFR_SUPPRESS_IF_OP, 0x82, EFI_IFR_TRUE_OP, 2, EFI_IFR_FORM_OP, 0x86, 1, 0, 2, 0, EFI_IFR_END_OP,  2,
      EFI_IFR_END_OP,         2,    EFI_IFR_TEXT_OP, 2, EFI_IFR_FORM_OP, 0x86, 1, 0, 2, 0, EFI_IFR_TRUE_OP, 2};
  const Bytes bytes(ifr.data(), ifr.size());
  EXPECT_EQ(IfrScopeEnd(bytes, 0), 12u);
  EXPECT_EQ(IfrSkipOpcode(bytes, 0), 14u);
  EXPECT_EQ(IfrScopeEnd(bytes, 14), 16u);  // no scope: just past the opcode
  EXPECT_EQ(IfrScopeEnd(bytes, 16), ifr.size());
  EXPECT_EQ(IfrSkipOpcode(bytes, 16), ifr.size());
}

TEST(IfrBytes, PointersAreBoundedByTheBlockThatHoldsThem) {
  std::vector<UINT8> first(40, 0), second(10, 0);
  IfrBlockAdd(first.data(), first.size());
  IfrBlockAdd(second.data(), second.size());
  EXPECT_EQ(IfrBytesFrom(first.data() + 30).size(), 10u);
  EXPECT_EQ(IfrBytesFrom(second.data()).size(), 10u);
  EXPECT_TRUE(IfrBytesFrom(first.data() + 40).empty());
  UINT8 elsewhere = 0;
  EXPECT_TRUE(IfrBytesFrom(&elsewhere).empty());
  IfrBlockRemove(first.data());
  EXPECT_TRUE(IfrBytesFrom(first.data() + 30).empty());
  EXPECT_EQ(IfrBytesFrom(second.data() + 9).size(), 1u);
  IfrBlockRemove(second.data());
}

}  // namespace
