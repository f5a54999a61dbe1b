// Passwords and keys: memory that is wiped before it goes back to the pool, so that nothing
// secret lingers in freed memory where another driver could read it.
#pragma once

#include "uefi/base.h"

// Zero-fills in a way the compiler may not drop as a dead store.
void MemWipe(void* buffer, UINTN size);

// A zero-filled pool buffer that wipes itself before it is freed.
class Secret {
 public:
  Secret() = default;
  // Empty (Ok() is false) when the pool has no room.
  explicit Secret(UINTN size);
  Secret(Secret&& other);
  Secret& operator=(Secret&& other);
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { Clear(); }

  bool Ok() const { return buffer_ != nullptr; }
  UINTN Size() const { return size_; }
  UINT8* Data() const { return buffer_; }
  // The buffer as UTF-16 text, Size() / 2 units.
  CHAR16* Wide() const { return reinterpret_cast<CHAR16*>(buffer_); }

  // Wipes and frees the buffer; the Secret is then empty.
  void Clear();

 private:
  UINT8* buffer_ = nullptr;
  UINTN size_ = 0;
};
