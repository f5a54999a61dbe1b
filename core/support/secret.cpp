#include "core/support/secret.h"

#include <utility>

#include "core/support/pool.h"

void MemWipe(void* buffer, UINTN size) {
  volatile UINT8* bytes = static_cast<volatile UINT8*>(buffer);
  while (size--) *bytes++ = 0;
}

Secret::Secret(UINTN size) : buffer_(static_cast<UINT8*>(PoolAllocZeroed(size))), size_(buffer_ ? size : 0) {}

Secret::Secret(Secret&& other) : buffer_(std::exchange(other.buffer_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Secret& Secret::operator=(Secret&& other) {
  if (this != &other) {
    Clear();
    buffer_ = std::exchange(other.buffer_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void Secret::Clear() {
  if (!buffer_) return;
  MemWipe(buffer_, size_);
  FreePool(buffer_);
  buffer_ = nullptr;
  size_ = 0;
}
