#include "core/support/pool.h"

#include <cstring>

#include "runtime/efi_globals.h"

void* PoolAlloc(UINTN size) {
  void* buffer = nullptr;
  if (gBS->AllocatePool(EfiBootServicesData, size, &buffer) != EFI_SUCCESS) return nullptr;
  return buffer;
}

void* PoolAllocZeroed(UINTN size) {
  void* buffer = PoolAlloc(size);
  if (buffer) std::memset(buffer, 0, size);
  return buffer;
}

void* PoolDuplicate(const void* source, UINTN size) {
  void* copy = PoolAlloc(size);
  if (copy && size) std::memcpy(copy, source, size);
  return copy;
}

void FreePool(void* buffer) {
  if (buffer) gBS->FreePool(buffer);
}

void* MemReallocate(void* old, UINTN oldSize, UINTN newSize) {
  void* block = PoolAllocZeroed(newSize);
  if (!block) return nullptr;
  if (old) {
    std::memcpy(block, old, oldSize < newSize ? oldSize : newSize);
    FreePool(old);
  }
  return block;
}
