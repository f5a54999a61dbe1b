/*
 * Drives the setup hooks for the CSM and TPM items against a hand-built variable list and cache,
 * then checks single bytes of the cached Setup. The fixture lays out names and GUIDs in one
 * buffer, points gVariableList at it and fills the cache entries from the pool. The CSM test calls
 * its hook and then signals the end of setup, while the TPM test expects its bytes right after the
 * call. List and cache are globals, so the destructor lets go of both before the next test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "boot/secure_boot/setup_hooks.h"
#include "core/forms/app_data.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/save.h"
#include "core/variables/var_cache.h"
#include "tests/platform/platform.h"

namespace {

constexpr UINT32 kSecureBootSetupIndex = 20;

// The cached Setup and SecureBootSetup that setup is about to save.
class CsmTpmTest : public ::testing::Test {
 protected:
  static constexpr UINT32 kCount = 21;
  // The count and 21 offsets take 88 bytes, already a multiple of 8; the rounding keeps the
  // records aligned if kCount changes.
  static constexpr UINT32 kRecordsAt = (sizeof(UINT32) * (1 + kCount) + 7) & ~7u;

  CsmTpmTest() {
    list_.resize((kRecordsAt + sizeof(SETUP_VARIABLE) * kCount) / sizeof(UINT64) + 1);
    auto* words = reinterpret_cast<UINT32*>(list_.data());
    words[0] = kCount;
    for (UINT32 i = 0; i < kCount; ++i) words[1 + i] = static_cast<UINT32>(kRecordsAt + sizeof(SETUP_VARIABLE) * i);
    Name(VAR_INDEX_SETUP, u"Setup", SETUP_VARIABLE_GUID);
    Name(kSecureBootSetupIndex, u"SecureBootSetup", SETUP_CORE_VENDOR_GUID);
    gVariableList = reinterpret_cast<const OFFSET_LIST*>(list_.data());
    gVarCache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(kCount * sizeof(VAR_CACHE_ENTRY)));
    gVarCacheCount = kCount;
    Cache(VAR_INDEX_SETUP, std::vector<UINT8>(439, 0));
  }
  ~CsmTpmTest() override {
    VarCacheFree();
    gVariableList = nullptr;
  }
  void Name(UINT32 index, std::u16string_view name, const EFI_GUID& guid) {
    auto* record = reinterpret_cast<SETUP_VARIABLE*>(reinterpret_cast<UINT8*>(list_.data()) + kRecordsAt +
                                                     sizeof(SETUP_VARIABLE) * index);
    // No terminator is copied: the zeroes that resize left in the record end the name.
    std::memcpy(record->Name, name.data(), name.size() * sizeof(CHAR16));
    record->Guid = guid;
  }
  void Cache(UINT32 index, const std::vector<UINT8>& bytes) {
    FreePool(gVarCache[index].Buffer);
    gVarCache[index] = {PoolDuplicate(bytes.data(), bytes.size()), bytes.size()};
  }
  UINT8* Cached() { return static_cast<UINT8*>(gVarCache[VAR_INDEX_SETUP].Buffer); }

  Platform platform_;
  std::vector<UINT64> list_;
};

TEST_F(CsmTpmTest, SecureBootTurnsTheCsmOffWhenSetupEndsUnlessTheUserOverrides) {
  Cache(kSecureBootSetupIndex, {1});
  ApplyCsmDefaults();
  // Written after the hook call, so the 0 expected below shows that the exit signal does the
  // write.
  Cached()[427] = 9;
  platform_.Events().SignalGroup(SETUP_EXIT_SIGNAL);
  EXPECT_EQ(Cached()[422], 2);
  EXPECT_EQ(std::vector<UINT8>(Cached() + 427, Cached() + 432), (std::vector<UINT8>{0, 5, 5, 2, 5}));

  Cached()[421] = 1;  // the user's override wins, and the sub-items stay
  ApplyCsmDefaults();
  platform_.Events().SignalGroup(SETUP_EXIT_SIGNAL);
  EXPECT_EQ(Cached()[422], 1);
}

TEST_F(CsmTpmTest, TpmItemsComeFromTheTpmStateAndThePcrBanks) {
  TPM_SETUP_PROTOCOL tpm{};
  for (UINT8 i = 0; i < sizeof(tpm.State); ++i) tpm.State[i] = static_cast<UINT8>(0x40 + i);
  tpm.State[24] = 0x13;  // flags 0, 1 and 4
  EFI_HANDLE handle = nullptr;
  platform_.Handles().Install(&handle, &TPM_SETUP_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &tpm);
  platform_.Variables().PresetValue(u"PCRBitmap", PCR_BITMAP_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                    UINT32{0x06});
  Cached()[18] = 7;
  SetTpmPcrBitmap();
  // Each state byte but 24 holds 0x40 plus its index, so the value names its source: Setup byte 20
  // comes from state byte 19.
  EXPECT_EQ(Cached()[20], 0x40 + 19);
  EXPECT_EQ(Cached()[17], 0x40 + 3);
  EXPECT_EQ(Cached()[25], 0x40 + 23);
  EXPECT_EQ(Cached()[18], 0);  // its gate byte 40 is clear
  // Bitmap 0x06 has bits 1 and 2 set; masked with 1, 2, 4, 8 and 16 it gives 0, 2, 4, 0, 0.
  EXPECT_EQ(std::vector<UINT8>(Cached() + 28, Cached() + 33), (std::vector<UINT8>{0, 2, 4, 0, 0}));
  EXPECT_EQ(std::vector<UINT8>(Cached() + 33, Cached() + 38), (std::vector<UINT8>{1, 2, 0, 0, 1}));
}

}  // namespace
