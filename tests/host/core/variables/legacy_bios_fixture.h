// A Legacy BIOS of the compatibility module for the tests of the legacy orders: a BBS table
// whose entries keep a device handle each.
#pragma once

#include <cstring>
#include <vector>

#include "tests/platform/platform.h"
#include "uefi/protocol/legacy_bios.h"

// A Legacy BIOS whose BBS table keeps a device handle in each entry.
class LegacyBios {
 public:
  explicit LegacyBios(PlatformHandles& handles, UINT16 entries) : table_(entries * kBbsTableEntrySize) {
    gSelf = this;
    protocol_.GetBbsInfo = &GetBbsInfo;
    handles.Install(&handle_, &EFI_LEGACY_BIOS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &protocol_);
  }
  void SetDevice(UINT16 index, EFI_HANDLE device) {
    const UINT64 value = reinterpret_cast<UINT64>(device);
    std::memcpy(table_.data() + index * kBbsTableEntrySize + kBbsEntryHandleAt, &value, sizeof(value));
  }

 private:
  static EFI_STATUS EFIAPI GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL*, UINT16* hddCount, HDD_INFO** hddInfo, UINT16* bbsCount,
                                      BBS_TABLE** bbsTable) {
    *hddCount = 0;
    *hddInfo = nullptr;
    *bbsCount = static_cast<UINT16>(gSelf->table_.size() / kBbsTableEntrySize);
    *bbsTable = reinterpret_cast<BBS_TABLE*>(gSelf->table_.data());
    return EFI_SUCCESS;
  }
  static inline LegacyBios* gSelf = nullptr;
  std::vector<UINT8> table_;
  EFI_LEGACY_BIOS_PROTOCOL protocol_{};
  EFI_HANDLE handle_ = nullptr;
};
