// Watches the platform's pool for one test: the blocks allocated since it was made, a failure
// of the next allocation, and the bytes of each block as FreePool received it (what a wipe
// left behind; the platform poisons freed blocks, so they cannot be read afterwards).
#pragma once

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

class PoolWatch {
 public:
  PoolWatch() : mark_(Platform::Current().Memory().Mark()) {
    Self() = this;
    platformFreePool_ = gBS->FreePool;
    gBS->FreePool = &RecordAndFree;
  }
  ~PoolWatch() {
    gBS->FreePool = platformFreePool_;
    Self() = nullptr;
  }
  PoolWatch(const PoolWatch&) = delete;
  PoolWatch& operator=(const PoolWatch&) = delete;

  UINTN LiveBlocks() const { return Platform::Current().Memory().LiveBlocks(mark_).size(); }
  void FailNextAllocation() { Platform::Current().Memory().FailNth(1); }
  const std::vector<UINT8>& LastFreed() const { return lastFreed_; }

 private:
  static PoolWatch*& Self() {
    static PoolWatch* self = nullptr;
    return self;
  }

  static EFI_STATUS EFIAPI RecordAndFree(void* buffer) {
    PoolWatch& watch = *Self();
    for (const PLATFORM_MEMORY_BLOCK& block : Platform::Current().Memory().LiveBlocks()) {
      if (block.Address != buffer) continue;
      const auto* bytes = static_cast<const UINT8*>(buffer);
      watch.lastFreed_.assign(bytes, bytes + block.Size);
    }
    return watch.platformFreePool_(buffer);
  }

  UINT64 mark_;
  EFI_STATUS(EFIAPI* platformFreePool_)(void*) = nullptr;
  std::vector<UINT8> lastFreed_;
};
