// The part of the C library that the compiler, libstdc++ and our code need, over the
// boot-services pool. Each block carries its size in front so that realloc can copy it.
#include <stdlib.h>
#include <string.h>

#include "runtime/efi_globals.h"

namespace {

struct alignas(16) BlockHeader {
  UINT64 Size;
  UINT64 Reserved;
};

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

}  // namespace

extern "C" {

void* memcpy(void* destination, const void* source, size_t length) {
  auto* d = static_cast<UINT8*>(destination);
  const auto* s = static_cast<const UINT8*>(source);
  while (length--) *d++ = *s++;
  return destination;
}

void* memmove(void* destination, const void* source, size_t length) {
  auto* d = static_cast<UINT8*>(destination);
  const auto* s = static_cast<const UINT8*>(source);
  if (d < s) {
    while (length--) *d++ = *s++;
  } else {
    d += length;
    s += length;
    while (length--) *--d = *--s;
  }
  return destination;
}

void* memset(void* buffer, int value, size_t length) {
  auto* b = static_cast<UINT8*>(buffer);
  while (length--) *b++ = static_cast<UINT8>(value);
  return buffer;
}

int memcmp(const void* a, const void* b, size_t length) {
  const auto* x = static_cast<const UINT8*>(a);
  const auto* y = static_cast<const UINT8*>(b);
  for (; length; --length, ++x, ++y)
    if (*x != *y) return *x - *y;
  return 0;
}

void* memchr(const void* buffer, int value, size_t length) {
  const auto* b = static_cast<const UINT8*>(buffer);
  for (; length; --length, ++b)
    if (*b == static_cast<UINT8>(value)) return const_cast<UINT8*>(b);
  return nullptr;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<UINT8>(*a) - static_cast<UINT8>(*b);
}

int strncmp(const char* a, const char* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    if (*a != *b) return static_cast<UINT8>(*a) - static_cast<UINT8>(*b);
    if (!*a) return 0;
  }
  return 0;
}

void* malloc(size_t size) {
  void* raw = nullptr;
  if (!gBS || gBS->AllocatePool(EfiBootServicesData, size + sizeof(BlockHeader), &raw) != EFI_SUCCESS) return nullptr;
  auto* header = static_cast<BlockHeader*>(raw);
  header->Size = size;
  return header + 1;
}

void free(void* block) {
  if (block) gBS->FreePool(HeaderOf(block));
}

void* calloc(size_t count, size_t size) {
  if (size && count > static_cast<size_t>(-1) / size) return nullptr;
  void* block = malloc(count * size);
  if (block) memset(block, 0, count * size);
  return block;
}

void* realloc(void* block, size_t size) {
  if (!block) return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  void* grown = malloc(size);
  if (!grown) return nullptr;
  const UINT64 old = HeaderOf(block)->Size;
  memcpy(grown, block, old < size ? old : size);
  free(block);
  return grown;
}

// The driver has no way to go on after a broken invariant: stop here, visibly, in a debugger.
[[noreturn]] void abort() {
  for (;;) __asm__ volatile("cli; hlt");
}

int atexit(void (*)()) { return 0; }

int* _errno() {
  static int value;
  return &value;
}

}  // extern "C"
