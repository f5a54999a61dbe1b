// MD5 message digest (RFC 1321). Kept only for protocols that require it, such as CHAP with
// MD5 (RFC 1994); it is not a safe hash for anything new.
#pragma once

#include <span>

#include "uefi/base.h"

constexpr UINTN kMd5DigestSize = 16;

class Md5 {
 public:
  Md5();
  ~Md5();  // wipes the state, since callers hash secrets
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(std::span<const UINT8> data);
  // Finishes the digest; the object must not be updated afterwards.
  void Final(UINT8 (&digest)[kMd5DigestSize]);

 private:
  void Transform(const UINT8* block);

  UINT32 state_[4];
  UINT64 length_ = 0;  // bytes hashed so far
  UINT8 block_[64];
  UINTN used_ = 0;  // bytes waiting in block_
};
