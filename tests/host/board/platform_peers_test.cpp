#include "board/standins/platform_peers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The array reference fixes the length at 32 bytes; the high half of each byte comes first.
std::string Hex(const UINT8 (&digest)[32]) {
  std::string out;
  for (const UINT8 byte : digest) {
    out += "0123456789abcdef"[byte >> 4];
    out += "0123456789abcdef"[byte & 15];
  }
  return out;
}

// FIPS 180-4 examples, and a message split over blocks at odd places.
TEST(KeyServiceSha256, MatchesTheStandardsExamples) {
  const std::string abc = "abc";
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const std::span<const UINT8> abcBytes(reinterpret_cast<const UINT8*>(abc.data()), abc.size());
  const std::span<const UINT8> twoBytes(reinterpret_cast<const UINT8*>(two.data()), two.size());
  UINT8 digest[32];
  Sha256(std::vector<std::span<const UINT8>>{abcBytes}, digest);
  EXPECT_EQ(Hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The two pieces count as one message. Its 56 bytes leave no room in the first 64-byte block for
  // the end marker and the 8-byte length, so the padding needs a second block.
  Sha256(std::vector<std::span<const UINT8>>{twoBytes.first(5), twoBytes.subspan(5)}, digest);
  EXPECT_EQ(Hex(digest), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A list without pieces is valid input too.
  Sha256(std::vector<std::span<const UINT8>>{}, digest);
  EXPECT_EQ(Hex(digest), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
