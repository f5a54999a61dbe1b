#include "core/support/md5.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/platform.h"

namespace {

std::string Hex(const UINT8 (&digest)[kMd5DigestSize]) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const UINT8 byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::string DigestOf(const std::string& message, UINTN pieceSize) {
  Md5 md5;
  for (UINTN start = 0; start < message.size(); start += pieceSize) {
    const UINTN count = std::min(pieceSize, message.size() - start);
    md5.Update({reinterpret_cast<const UINT8*>(message.data()) + start, count});
  }
  UINT8 digest[kMd5DigestSize];
  md5.Final(digest);
  return Hex(digest);
}

// The test suite of RFC 1321, appendix A.5, fed whole and in odd pieces that cross blocks.
TEST(Md5, MatchesTheReferenceSuiteWholeAndInPieces) {
  Platform platform;
  struct {
    std::string message;
    const char* digest;
  } const cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DigestOf(c.message, c.message.size() + 1), c.digest) << c.message;
    EXPECT_EQ(DigestOf(c.message, 7), c.digest) << c.message;
  }
}

}  // namespace
