// The cached fan-control variables and Setup that the fan and board-data code reads, on the
// in-memory platform, with the board's hardware monitor behind the register door.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "board/standins/hardware_monitor.h"
#include "boot/secure_boot/setup_hooks.h"
#include "core/forms/app_data.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "gui/pages/fan_control/fan_settings.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

class FanFixture : public ::testing::Test {
 protected:
  enum : UINT32 { kSetup, kAerio, kAerioConfig, kOcStore, kCount };
  static constexpr UINT32 kRecordsAt = (sizeof(UINT32) * (1 + kCount) + 7) & ~7u;

  FanFixture() {
    list_.resize((kRecordsAt + sizeof(SETUP_VARIABLE) * kCount) / sizeof(UINT64) + 1);
    auto* words = reinterpret_cast<UINT32*>(list_.data());
    words[0] = kCount;
    for (UINT32 i = 0; i < kCount; ++i) words[1 + i] = static_cast<UINT32>(kRecordsAt + sizeof(SETUP_VARIABLE) * i);
    Name(kSetup, u"Setup");
    Name(kAerio, u"Aerio");
    Name(kAerioConfig, u"AerioConfig");
    Name(kOcStore, u"OcmrSettings", {0xC05FBA7D, 0x7A92, 0x49E0, {0xBC, 0xEE, 0x23, 0x3B, 0x14, 0xDC, 0xA8, 0x03}});
    gVariableList = reinterpret_cast<const OFFSET_LIST*>(list_.data());
    gVarCache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(kCount * sizeof(VAR_CACHE_ENTRY)));
    gVarCacheCount = kCount;
    Cache(kSetup, std::vector<UINT8>(439, 0));
    Cache(kAerio, std::vector<UINT8>(36, 0));
    Cache(kAerioConfig, StandardConfig());
    Cache(kOcStore, std::vector<UINT8>(16, 0));
  }
  ~FanFixture() override {
    VarCacheFree();
    gVariableList = nullptr;
  }

  // Standard curves 30/45/60/70/75 degrees at 20/40/60/80 percent-ish duties, turbo 5 degrees
  // earlier and silent 5 degrees later at every point.
  static std::vector<UINT8> StandardConfig() {
    std::vector<UINT8> config(56, 0);
    const UINT8 curve[9] = {30, 45, 60, 70, 75, 51, 102, 153, 204};
    for (UINTN set = 0; set < 4; ++set) std::memcpy(&config[set * 9], curve, sizeof(curve));
    std::memset(&config[36], 5, 20);
    return config;
  }

  void Name(UINT32 index, std::u16string_view name, const EFI_GUID& guid = SETUP_VARIABLE_GUID) {
    auto* record = reinterpret_cast<SETUP_VARIABLE*>(reinterpret_cast<UINT8*>(list_.data()) + kRecordsAt +
                                                     sizeof(SETUP_VARIABLE) * index);
    std::memcpy(record->Name, name.data(), name.size() * sizeof(CHAR16));
    record->Guid = guid;
  }
  void Cache(UINT32 index, const std::vector<UINT8>& bytes) {
    FreePool(gVarCache[index].Buffer);
    gVarCache[index] = {PoolDuplicate(bytes.data(), bytes.size()), bytes.size()};
  }
  UINT8* Aerio() { return static_cast<UINT8*>(gVarCache[kAerio].Buffer); }
  UINT8* OcStore() { return static_cast<UINT8*>(gVarCache[kOcStore].Buffer); }
  UINT8* SetupBytes() { return static_cast<UINT8*>(gVarCache[kSetup].Buffer); }

  Platform platform_;
  std::vector<UINT64> list_;
};
