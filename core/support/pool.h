// Memory from the boot-services pool (EfiBootServicesData), and ownership of it by scope.
#pragma once

#include <type_traits>
#include <utility>

#include "uefi/base.h"

// Null when the pool has no room.
void* PoolAlloc(UINTN size);
void* PoolAllocZeroed(UINTN size);
// A pool copy of size bytes; null when the pool has no room.
void* PoolDuplicate(const void* source, UINTN size);
// Null is allowed and does nothing.
void FreePool(void* buffer);

template <typename T>
void FreePoolAndClear(T** pointer) {
  if (!pointer) return;
  FreePool(const_cast<std::remove_const_t<T>*>(*pointer));
  *pointer = nullptr;
}

// A new zeroed block of newSize bytes that begins with the first min(oldSize, newSize) bytes
// of the old one, which is then freed. When the pool has no room the result is null and the
// old block is left allocated and unchanged.
void* MemReallocate(void* old, UINTN oldSize, UINTN newSize);

// Owns one pool block and frees it when it goes out of scope.
template <typename T>
class PoolPtr {
 public:
  PoolPtr() = default;
  explicit PoolPtr(T* block) : block_(block) {}
  PoolPtr(PoolPtr&& other) : block_(other.Release()) {}
  PoolPtr& operator=(PoolPtr&& other) {
    Reset(other.Release());
    return *this;
  }
  PoolPtr(const PoolPtr&) = delete;
  PoolPtr& operator=(const PoolPtr&) = delete;
  ~PoolPtr() { Reset(); }

  T* Get() const { return block_; }
  T* operator->() const { return block_; }
  std::add_lvalue_reference_t<T> operator*() const { return *block_; }
  explicit operator bool() const { return block_ != nullptr; }

  // Gives up ownership without freeing.
  [[nodiscard]] T* Release() { return std::exchange(block_, nullptr); }
  void Reset(T* block = nullptr) { FreePool(const_cast<std::remove_const_t<T>*>(std::exchange(block_, block))); }

 private:
  T* block_ = nullptr;
};
