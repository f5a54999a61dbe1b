/*
 * Hands out pool blocks from malloc and page ranges from mmap, and records them so that tests can
 * list what is still live. Both allocators ask TakeAllocation first, where tests make failures
 * happen, and number their blocks from one shared counter. A freed pool block waits in a
 * quarantine instead of going back to malloc, so a second free can be recognised; freed pages are
 * unmapped at once. Freeing an address that was not handed out ends in PlatformFail.
 */
#include "tests/platform/memory.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "tests/platform/platform_check.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
// Without the address sanitizer these only evaluate their arguments, so the quarantine still works
// but late reads go unnoticed.
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr UINTN kPageSize = 4096;
constexpr UINTN kQuarantineLimit = 256u << 20;
constexpr UINT8 kFreshPoolByte = 0xAF;  // pool is not zeroed; a reader of unset bytes sees this
constexpr UINT32 kMemoryDescriptorVersion = 1;
constexpr EFI_MEMORY_TYPE kOemTypesStart = static_cast<EFI_MEMORY_TYPE>(0x70000000);

// Values from EfiMaxMemoryType up to just below 0x70000000 are refused, as are the two types that
// describe memory rather than a use of it.
bool IsAllocatableType(EFI_MEMORY_TYPE type) {
  return (type < EfiMaxMemoryType && type != EfiConventionalMemory && type != EfiPersistentMemory) ||
         type >= kOemTypesStart;
}

}  // namespace

PlatformMemory::~PlatformMemory() {
  for (auto& [address, block] : pool_) free(address);
  for (auto& [address, block] : pages_) munmap(address, block.Size);
  for (auto& [address, size] : freed_) {
    // The sanitizer must see the block as accessible again before free gets it.
    ASAN_UNPOISON_MEMORY_REGION(address, size);
    free(address);
  }
}

// Counts from now: after 5 attempts, FailNth(2) sets 7, so the sixth attempt succeeds and the
// seventh fails. Zero cancels a failure still to come.
void PlatformMemory::FailNth(UINT64 nth) { failAt_ = nth ? attempts_ + nth : 0; }

void PlatformMemory::FailAll(bool fail) { failAll_ = fail; }

bool PlatformMemory::TakeAllocation() {
  ++attempts_;
  if (failAll_) return false;
  if (failAt_ && attempts_ == failAt_) {
    // Cleared so that just one attempt fails and the ones after it succeed.
    failAt_ = 0;
    return false;
  }
  return true;
}

std::vector<PLATFORM_MEMORY_BLOCK> PlatformMemory::LiveBlocks(UINT64 sinceMark) const {
  std::vector<PLATFORM_MEMORY_BLOCK> live;
  // Pool blocks come before page ranges, so the result is not in order of allocation; Serial gives
  // that order.
  for (const auto* blocks : {&pool_, &pages_})
    for (const auto& [address, block] : *blocks)
      if (block.Serial > sinceMark) live.push_back(block);
  return live;
}

std::string PlatformMemory::DescribeLive(UINT64 sinceMark) const {
  std::string text;
  for (const PLATFORM_MEMORY_BLOCK& block : LiveBlocks(sinceMark)) {
    char line[128];
    snprintf(line, sizeof(line), "  #%" PRIu64 " %s %p, %" PRIu64 " bytes, type %u\n",
             static_cast<UINT64>(block.Serial), block.Pages ? "pages" : "pool", block.Address,
             static_cast<UINT64>(block.Size), block.Type);
    text += line;
  }
  return text;
}

EFI_STATUS PlatformMemory::AllocatePool(EFI_MEMORY_TYPE type, UINTN size, void** buffer) {
  if (!buffer || !IsAllocatableType(type)) return EFI_INVALID_PARAMETER;
  *buffer = nullptr;
  // Comes after the argument checks, so a call with bad arguments does not use up an attempt.
  if (!TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  // A request for zero bytes still gets an address of its own, which FreePool needs to find the
  // block. Its recorded size stays 0.
  void* address = malloc(size ? size : 1);
  if (!address) return EFI_OUT_OF_RESOURCES;
  memset(address, kFreshPoolByte, size);
  pool_[address] = PLATFORM_MEMORY_BLOCK{address, size, type, ++serial_, false};
  *buffer = address;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformMemory::FreePool(void* buffer) {
  if (!buffer) return EFI_INVALID_PARAMETER;
  const auto found = pool_.find(buffer);
  if (found == pool_.end()) {
    // Works while the block is in quarantine, because malloc cannot give out the address again.
    // After that the same mistake gets the message below.
    if (freed_.count(buffer)) PlatformFail("FreePool(%p): this pool block was freed already", buffer);
    PlatformFail("FreePool(%p): no pool block starts at this address", buffer);
  }
  const UINTN size = found->second.Size;
  pool_.erase(found);
  // The size matches the one byte that malloc was asked for when the block was empty.
  Quarantine(buffer, size ? size : 1);
  return EFI_SUCCESS;
}

// Takes over a block already removed from pool_. Its bytes are not overwritten, which lets Holds
// search them later.
void PlatformMemory::Quarantine(void* address, UINTN size) {
  ASAN_POISON_MEMORY_REGION(address, size);
  freed_[address] = size;
  freedOrder_.push_back(address);
  quarantineBytes_ += size;
  // Drops the oldest blocks until the total is back within 256 MiB. A single block above the limit
  // pushes out all the others and then itself.
  while (quarantineBytes_ > kQuarantineLimit && !freedOrder_.empty()) {
    void* oldest = freedOrder_.front();
    freedOrder_.pop_front();
    const UINTN oldSize = freed_[oldest];
    freed_.erase(oldest);
    quarantineBytes_ -= oldSize;
    ASAN_UNPOISON_MEMORY_REGION(oldest, oldSize);
    free(oldest);
  }
}

EFI_STATUS PlatformMemory::AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                                         EFI_PHYSICAL_ADDRESS* memory) {
  if (!memory || type >= MaxAllocateType || !IsAllocatableType(memoryType)) return EFI_INVALID_PARAMETER;
  if (pages == 0) return EFI_INVALID_PARAMETER;
  // This platform cannot promise a fixed address inside the host process.
  if (type == AllocateAddress) return EFI_NOT_FOUND;
  if (!TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  const UINTN size = pages * kPageSize;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
  // For AllocateMaxAddress, *memory comes in as the highest address allowed. MAP_32BIT asks the
  // host for a low range, without which mmap would normally answer far above 4 GiB.
  if (type == AllocateMaxAddress && *memory <= 0xFFFFFFFFull) flags |= MAP_32BIT;
  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (address == MAP_FAILED) return EFI_OUT_OF_RESOURCES;
  const auto start = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(address);
  // The flag alone does not ensure the caller's limit, so the last byte is compared: 2 pages at
  // 0x40000000 end at 0x40001FFF. The limit itself is still allowed.
  if (type == AllocateMaxAddress && start + size - 1 > *memory) {
    munmap(address, size);
    return EFI_NOT_FOUND;
  }
  pages_[address] = PLATFORM_MEMORY_BLOCK{address, size, memoryType, ++serial_, true};
  // The set of ranges changed, so a key from an earlier GetMemoryMap no longer matches. Pool calls
  // leave the key alone because the map does not list pool blocks.
  ++mapKey_;
  *memory = start;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformMemory::FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  void* address = reinterpret_cast<void*>(memory);
  const auto found = pages_.find(address);
  if (found == pages_.end())
    PlatformFail("FreePages(0x%" PRIx64 "): AllocatePages gave no range here", static_cast<UINT64>(memory));
  // A range is freed whole or not at all; part of one counts as a mistake in the caller.
  if (found->second.Size != pages * kPageSize)
    PlatformFail("FreePages(0x%" PRIx64 ", %" PRIu64 "): the range has %" PRIu64 " pages", static_cast<UINT64>(memory),
                 static_cast<UINT64>(pages), static_cast<UINT64>(found->second.Size / kPageSize));
  munmap(address, found->second.Size);
  pages_.erase(found);
  ++mapKey_;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformMemory::GetMemoryMap(UINTN* mapSize, EFI_MEMORY_DESCRIPTOR* map, UINTN* mapKey,
                                        UINTN* descriptorSize, UINT32* descriptorVersion) const {
  if (!mapSize) return EFI_INVALID_PARAMETER;
  // The map lists the page ranges handed out; the rest of the host is nobody's business.
  const UINTN needed = pages_.size() * sizeof(EFI_MEMORY_DESCRIPTOR);
  // Written before the size check, so a caller that only asks for the size learns these too.
  if (descriptorSize) *descriptorSize = sizeof(EFI_MEMORY_DESCRIPTOR);
  if (descriptorVersion) *descriptorVersion = kMemoryDescriptorVersion;
  if (*mapSize < needed) {
    *mapSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  // Checked after the size, so a first call may pass null for both. With no ranges to list, map
  // may stay null, but mapKey is still needed.
  if ((!map && needed) || !mapKey) return EFI_INVALID_PARAMETER;
  UINTN i = 0;
  for (const auto& [address, block] : pages_) {
    const auto start = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(address);
    // Physical and virtual start are the same, and the attributes are zero.
    map[i++] = EFI_MEMORY_DESCRIPTOR{block.Type, start, start, block.Size / kPageSize, 0};
  }
  *mapSize = needed;
  *mapKey = mapKey_;
  return EFI_SUCCESS;
}

namespace {

bool RegionHolds(const void* address, UINTN size, std::span<const UINT8> bytes) {
  // An empty pattern counts as not held. The second test also spares the loop for regions that are
  // too short.
  if (bytes.empty() || size < bytes.size()) return false;
  const auto* region = static_cast<const UINT8*>(address);
  // The last start tried is size minus the pattern's length: 5 bytes and a pattern of 3 give
  // starts 0, 1 and 2.
  for (UINTN at = 0; at + bytes.size() <= size; ++at) {
    if (memcmp(region + at, bytes.data(), bytes.size()) == 0) return true;
  }
  return false;
}

}  // namespace

// Tells whether the bytes occur within any one live block or quarantined pool block. Unmapped
// pages and blocks that have left the quarantine are not searched.
bool PlatformMemory::Holds(std::span<const UINT8> bytes) const {
  for (const auto& [address, block] : pool_) {
    if (RegionHolds(address, block.Size, bytes)) return true;
  }
  for (const auto& [address, block] : pages_) {
    if (RegionHolds(address, block.Size, bytes)) return true;
  }
  // Freed blocks stay poisoned for the address sanitizer; look at them unpoisoned.
  for (const auto& [address, size] : freed_) {
    ASAN_UNPOISON_MEMORY_REGION(address, size);
    const bool held = RegionHolds(address, size, bytes);
    // Poisoned again before the early return, so a match does not leave the freed block readable.
    ASAN_POISON_MEMORY_REGION(address, size);
    if (held) return true;
  }
  return false;
}
