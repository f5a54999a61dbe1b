#include "core/support/md5.h"

#include <cstring>

#include "core/support/secret.h"

namespace {

constexpr UINT32 kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// Per-round shift amounts and the sine-derived constants of RFC 1321, section 3.4.
constexpr UINT8 kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                              14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                              4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};
constexpr UINT32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

UINT32 RotateLeft(UINT32 value, UINT8 count) { return (value << count) | (value >> (32 - count)); }

}  // namespace

Md5::Md5() { std::memcpy(state_, kInitialState, sizeof(state_)); }

Md5::~Md5() {
  MemWipe(state_, sizeof(state_));
  MemWipe(block_, sizeof(block_));
}

void Md5::Transform(const UINT8* block) {
  UINT32 words[16];
  for (UINTN i = 0; i < 16; i++) {
    words[i] = static_cast<UINT32>(block[i * 4]) | static_cast<UINT32>(block[i * 4 + 1]) << 8 |
               static_cast<UINT32>(block[i * 4 + 2]) << 16 | static_cast<UINT32>(block[i * 4 + 3]) << 24;
  }
  UINT32 a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (UINTN i = 0; i < 64; i++) {
    UINT32 mixed;
    UINTN word;
    if (i < 16) {
      mixed = (b & c) | (~b & d);
      word = i;
    } else if (i < 32) {
      mixed = (d & b) | (~d & c);
      word = (5 * i + 1) % 16;
    } else if (i < 48) {
      mixed = b ^ c ^ d;
      word = (3 * i + 5) % 16;
    } else {
      mixed = c ^ (b | ~d);
      word = (7 * i) % 16;
    }
    const UINT32 next = b + RotateLeft(a + mixed + kSine[i] + words[word], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  MemWipe(words, sizeof(words));
}

void Md5::Update(std::span<const UINT8> data) {
  length_ += data.size();
  for (const UINT8 byte : data) {
    block_[used_++] = byte;
    if (used_ == sizeof(block_)) {
      Transform(block_);
      used_ = 0;
    }
  }
}

void Md5::Final(UINT8 (&digest)[kMd5DigestSize]) {
  const UINT64 bits = length_ * 8;
  static constexpr UINT8 kPadStart = 0x80;
  static constexpr UINT8 kZero = 0;
  Update({&kPadStart, 1});
  while (used_ != 56) Update({&kZero, 1});
  UINT8 lengthBytes[8];
  for (UINTN i = 0; i < 8; i++) lengthBytes[i] = static_cast<UINT8>(bits >> (8 * i));
  Update(lengthBytes);
  for (UINTN i = 0; i < 4; i++) {
    for (UINTN j = 0; j < 4; j++) digest[i * 4 + j] = static_cast<UINT8>(state_[i] >> (8 * j));
  }
}
