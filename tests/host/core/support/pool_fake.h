// A boot-services table whose only services are the pool, over the host's heap (so that the
// sanitizers see every block), with a count of live blocks, an injectable allocation failure,
// and a copy of each block's bytes as it was freed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "runtime/efi_globals.h"

class PoolFake {
 public:
  PoolFake() {
    Self() = this;
    bootServices_.AllocatePool = &Allocate;
    bootServices_.FreePool = &Free;
    systemTable_.BootServices = &bootServices_;
    RuntimeBind(nullptr, &systemTable_);
  }
  ~PoolFake() {
    RuntimeBind(nullptr, nullptr);
    Self() = nullptr;
  }

  UINTN LiveBlocks() const { return sizes_.size(); }
  // The next allocation fails, and the ones after it succeed again.
  void FailNextAllocation() { failNext_ = true; }
  // The bytes of the block freed last, as they were when FreePool was called.
  const std::vector<UINT8>& LastFreed() const { return lastFreed_; }

 private:
  static PoolFake*& Self() {
    static PoolFake* self = nullptr;
    return self;
  }

  static EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
    PoolFake& pool = *Self();
    if (pool.failNext_) {
      pool.failNext_ = false;
      return EFI_OUT_OF_RESOURCES;
    }
    *buffer = std::malloc(size ? size : 1);
    std::memset(*buffer, 0xA5, size);  // the pool gives no zeroed memory
    pool.sizes_[*buffer] = size;
    return EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI Free(void* buffer) {
    PoolFake& pool = *Self();
    const auto block = pool.sizes_.find(buffer);
    if (block == pool.sizes_.end()) {
      ADD_FAILURE() << "FreePool of a block that the pool did not give out";
      return EFI_INVALID_PARAMETER;
    }
    const auto* bytes = static_cast<const UINT8*>(buffer);
    pool.lastFreed_.assign(bytes, bytes + block->second);
    pool.sizes_.erase(block);
    std::free(buffer);
    return EFI_SUCCESS;
  }

  EFI_BOOT_SERVICES bootServices_{};
  EFI_SYSTEM_TABLE systemTable_{};
  std::map<void*, UINTN> sizes_;
  std::vector<UINT8> lastFreed_;
  bool failNext_ = false;
};
