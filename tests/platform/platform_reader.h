// The platform's reader of outside bytes (package lists, volumes): every read is checked
// against the end, and a failed read leaves the reader failed for good.
#pragma once

#include <string.h>

#include <span>
#include <string>

#include "uefi/base.h"

class PlatformReader {
 public:
  explicit PlatformReader(std::span<const UINT8> bytes) : bytes_(bytes) {}

  template <typename T>
  T Read() {
    T value{};
    if (Take(sizeof(T))) memcpy(&value, bytes_.data() + offset_ - sizeof(T), sizeof(T));
    return value;
  }
  std::span<const UINT8> ReadBytes(UINTN count) {
    if (!Take(count)) return {};
    return bytes_.subspan(offset_ - count, count);
  }
  // A NUL-terminated UTF-16 string; the NUL is read but not returned.
  std::u16string ReadWideString() {
    std::u16string text;
    for (;;) {
      const CHAR16 c = Read<CHAR16>();
      if (!ok_ || c == 0) return text;
      text += c;
    }
  }
  void Skip(UINTN count) { Take(count); }
  void Seek(UINTN offset) {
    if (offset > bytes_.size()) ok_ = false;
    if (ok_) offset_ = offset;
  }

  bool Ok() const { return ok_; }
  UINTN Offset() const { return offset_; }
  UINTN Remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }
  std::span<const UINT8> Rest() const { return ok_ ? bytes_.subspan(offset_) : std::span<const UINT8>{}; }

 private:
  bool Take(UINTN count) {
    if (!ok_ || count > bytes_.size() - offset_) {
      ok_ = false;
      return false;
    }
    offset_ += count;
    return true;
  }

  std::span<const UINT8> bytes_;
  UINTN offset_ = 0;
  bool ok_ = true;
};
