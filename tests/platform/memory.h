// Pool and page memory of the in-memory platform, with the bookkeeping that firmware lacks:
// every block is known, a free of anything else ends the test, and leaks can be listed.
#pragma once

#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "uefi/boot_services.h"

struct PLATFORM_MEMORY_BLOCK {
  void* Address;
  UINTN Size;  // bytes; for pages, the page count times 4 KiB
  EFI_MEMORY_TYPE Type;
  UINT64 Serial;  // the allocation's number; later allocations have larger numbers
  bool Pages;
};

class PlatformMemory {
 public:
  PlatformMemory() = default;
  PlatformMemory(const PlatformMemory&) = delete;
  PlatformMemory& operator=(const PlatformMemory&) = delete;
  ~PlatformMemory();

  // Failure injection. Every allocation counts: pool, pages, and the platform's own work on
  // behalf of a caller (new handles, protocol entries, events, returned buffers).
  void FailNth(UINT64 nth);  // the nth allocation from now fails; 1 is the next one
  void FailAll(bool fail);
  UINT64 AllocationCount() const { return attempts_; }  // attempts so far, failed ones included

  // Leak checks: take a mark, run the code, list what is still allocated since the mark.
  UINT64 Mark() const { return serial_; }
  std::vector<PLATFORM_MEMORY_BLOCK> LiveBlocks(UINT64 sinceMark = 0) const;
  std::string DescribeLive(UINT64 sinceMark = 0) const;
  bool IsLivePool(const void* address) const { return pool_.count(const_cast<void*>(address)) != 0; }
  // Whether the bytes occur anywhere in the pool and pages the product holds or has freed and
  // not yet reused: what a dump of memory would show.
  bool Holds(std::span<const UINT8> bytes) const;

  // The platform's own allocations: false means the caller must report EFI_OUT_OF_RESOURCES.
  bool TakeAllocation();

  EFI_STATUS AllocatePool(EFI_MEMORY_TYPE type, UINTN size, void** buffer);
  EFI_STATUS FreePool(void* buffer);
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                           EFI_PHYSICAL_ADDRESS* memory);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages);
  EFI_STATUS GetMemoryMap(UINTN* mapSize, EFI_MEMORY_DESCRIPTOR* map, UINTN* mapKey, UINTN* descriptorSize,
                          UINT32* descriptorVersion) const;

 private:
  void Quarantine(void* address, UINTN size);

  std::map<void*, PLATFORM_MEMORY_BLOCK> pool_;
  std::map<void*, PLATFORM_MEMORY_BLOCK> pages_;
  // Freed pool blocks are kept, poisoned, so that a later use is caught by the sanitizer and a
  // second free is told from a free of a new block at a reused address.
  std::map<void*, UINTN> freed_;
  std::deque<void*> freedOrder_;
  UINTN quarantineBytes_ = 0;
  UINT64 serial_ = 0;
  UINT64 attempts_ = 0;
  UINT64 failAt_ = 0;  // attempt number that fails; 0 for none
  bool failAll_ = false;
  UINTN mapKey_ = 1;
};
