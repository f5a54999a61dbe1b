// The one reader of bytes that come from outside the driver: variables, IFR, files, packets,
// images. It never reads past its span; a read that does not fit yields a zero value or an
// empty span and leaves the reader failed for good, so a parser reads every field first and
// checks Ok() once before it uses any of them.
#pragma once

#include <bit>
#include <cstring>
#include <span>
#include <type_traits>

#include "uefi/base.h"

using Bytes = std::span<const UINT8>;

static_assert(std::endian::native == std::endian::little, "stored layouts are little-endian");

class ByteReader {
 public:
  explicit ByteReader(Bytes bytes) : bytes_(bytes) {}

  // A field of a stored layout, copied out so that its alignment in the input does not matter.
  template <typename T>
  T Read() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    const Bytes field = ReadBytes(sizeof(T));
    if (!field.empty()) std::memcpy(&value, field.data(), sizeof(T));
    return value;
  }

  Bytes ReadBytes(UINTN count) {
    if (!ok_ || count > Remaining()) {
      Fail();
      return {};
    }
    const Bytes field = bytes_.subspan(position_, count);
    position_ += count;
    return field;
  }

  // A NUL-terminated UTF-16 string: its bytes with the terminator, so a copy of them is a
  // complete string. The units may be unaligned in the input; copy them before use.
  Bytes ReadWideString() {
    for (UINTN end = position_; ok_ && end + sizeof(CHAR16) <= bytes_.size(); end += sizeof(CHAR16)) {
      if (bytes_[end] == 0 && bytes_[end + 1] == 0) return ReadBytes(end + sizeof(CHAR16) - position_);
    }
    Fail();
    return {};
  }

  void Skip(UINTN count) { ReadBytes(count); }

  // A reader over the same input from an absolute offset, for layouts that point into themselves.
  ByteReader At(UINTN offset) const {
    ByteReader sub(offset <= bytes_.size() ? bytes_.subspan(offset) : Bytes{});
    if (!ok_ || offset > bytes_.size()) sub.Fail();
    return sub;
  }

  bool Ok() const { return ok_; }
  UINTN Offset() const { return position_; }
  UINTN Remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  Bytes Rest() const { return ok_ ? bytes_.subspan(position_) : Bytes{}; }

 private:
  void Fail() {
    ok_ = false;
    position_ = bytes_.size();
  }

  Bytes bytes_;
  UINTN position_ = 0;
  bool ok_ = true;
};
