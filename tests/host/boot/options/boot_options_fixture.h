// A platform with load-option variables and the part of the variable list and cache that the
// boot options use (BootOrder, LegacyDevOrder, the option counts, DriverOrder).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/load_option.h"
#include "uefi/runtime_services.h"

constexpr UINT32 kStoredAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kActive = LOAD_OPTION_ACTIVE;
constexpr UINT32 kInactive = 0;
constexpr UINT32 kHidden = LOAD_OPTION_HIDDEN;
constexpr EFI_GUID kOtherVendor = {0x6A0D3E51, 0x11B2, 0x4C7A, {0x8E, 0x42, 0x90, 0x1F, 0x3B, 0x7C, 0x55, 0xA0}};

inline void AppendBytes(std::vector<UINT8>* out, const void* data, UINTN size) {
  const auto* bytes = static_cast<const UINT8*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// A device path of nodes given as (type, subtype, payload bytes), ended by an end node.
struct PATH_NODE {
  UINT8 Type;
  UINT8 SubType;
  UINTN PayloadSize;
};
inline std::vector<UINT8> DevicePathBytes(std::initializer_list<PATH_NODE> nodes) {
  std::vector<UINT8> path;
  for (const PATH_NODE& node : nodes) {
    const UINT16 length = static_cast<UINT16>(4 + node.PayloadSize);
    path.insert(path.end(), {node.Type, node.SubType, static_cast<UINT8>(length), static_cast<UINT8>(length >> 8)});
    path.insert(path.end(), node.PayloadSize, 0);
  }
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  return path;
}
inline std::vector<UINT8> FilePath() { return DevicePathBytes({{DevicePathType::Media, MediaSubType::FilePath, 8}}); }
inline std::vector<UINT8> LegacyPath() { return DevicePathBytes({{DevicePathType::BiosBootSpec, 1, 4}}); }

inline std::vector<UINT8> LoadOptionBytes(UINT32 attributes, std::u16string_view description,
                                          const std::vector<UINT8>& path, const std::vector<UINT8>& optional = {}) {
  std::vector<UINT8> bytes;
  const UINT16 pathLength = static_cast<UINT16>(path.size());
  AppendBytes(&bytes, &attributes, sizeof(attributes));
  AppendBytes(&bytes, &pathLength, sizeof(pathLength));
  AppendBytes(&bytes, description.data(), description.size() * sizeof(CHAR16));
  bytes.insert(bytes.end(), {0, 0});
  AppendBytes(&bytes, path.data(), path.size());
  AppendBytes(&bytes, optional.data(), optional.size());
  return bytes;
}

inline std::vector<UINT8> OrderBytes(std::initializer_list<UINT16> numbers) {
  std::vector<UINT8> bytes;
  for (const UINT16 number : numbers) AppendBytes(&bytes, &number, sizeof(number));
  return bytes;
}

class BootOptionsTest : public ::testing::Test {
 protected:
  static constexpr UINT32 kVariableCount = 24;
  // The records follow the offsets, 8-byte aligned as in the blob.
  static constexpr UINT32 kRecordsAt = (sizeof(UINT32) * (1 + kVariableCount) + 7) & ~7u;

  BootOptionsTest() {
    list_.resize((kRecordsAt + sizeof(SETUP_VARIABLE) * kVariableCount) / sizeof(UINT64));
    auto* words = reinterpret_cast<UINT32*>(list_.data());
    words[0] = kVariableCount;
    for (UINT32 i = 0; i < kVariableCount; ++i) {
      words[1 + i] = static_cast<UINT32>(kRecordsAt + sizeof(SETUP_VARIABLE) * i);
    }
    Name(VAR_INDEX_BOOT_ORDER, u"BootOrder", EFI_GLOBAL_VARIABLE_GUID);
    Name(VAR_INDEX_DRIVER_ORDER, u"DriverOrder", EFI_GLOBAL_VARIABLE_GUID);
    gVariableList = reinterpret_cast<const OFFSET_LIST*>(list_.data());
    gVarCache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(kVariableCount * sizeof(VAR_CACHE_ENTRY)));
  }
  ~BootOptionsTest() override {
    VarCacheFree();
    gVariableList = nullptr;
  }

  void Boot(UINT16 number, UINT32 attributes, std::u16string_view description = u"Disk",
            const std::vector<UINT8>& path = FilePath()) {
    Option(u"Boot", number, LoadOptionBytes(attributes, description, path));
  }
  void Driver(UINT16 number, UINT32 attributes) {
    Option(u"Driver", number, LoadOptionBytes(attributes, u"Driver", FilePath()));
  }
  void Option(std::u16string_view prefix, UINT16 number, std::vector<UINT8> bytes) {
    platform_.Variables().Preset(OptionName(prefix, number), EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes,
                                 std::move(bytes));
  }
  void StoredOrder(std::u16string_view name, std::initializer_list<UINT16> numbers) {
    platform_.Variables().Preset(name, EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, OrderBytes(numbers));
  }
  // What setup edited: the cached order at a variable index.
  void CachedOrder(UINT32 index, std::initializer_list<UINT16> numbers) {
    FreePool(gVarCache[index].Buffer);
    const std::vector<UINT8> bytes = OrderBytes(numbers);
    gVarCache[index] = {PoolDuplicate(bytes.data(), bytes.size() ? bytes.size() : 1), bytes.size()};
  }

  std::vector<UINT16> Order(std::u16string_view name) {
    const auto variable = platform_.Variables().Find(name, EFI_GLOBAL_VARIABLE_GUID);
    if (!variable) return {};
    std::vector<UINT16> numbers(variable->Data.size() / sizeof(UINT16));
    std::memcpy(numbers.data(), variable->Data.data(), numbers.size() * sizeof(UINT16));
    return numbers;
  }
  // The stored attributes of Boot#### or Driver####; ~0 when the variable is gone.
  UINT32 StoredAttributes(std::u16string_view prefix, UINT16 number) {
    const auto variable = platform_.Variables().Find(OptionName(prefix, number), EFI_GLOBAL_VARIABLE_GUID);
    if (!variable) return ~0u;
    UINT32 attributes = 0;
    std::memcpy(&attributes, variable->Data.data(), sizeof(attributes));
    return attributes;
  }

  static std::u16string OptionName(std::u16string_view prefix, UINT16 number) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string name(prefix);
    for (int shift = 12; shift >= 0; shift -= 4) name += kDigits[(number >> shift) & 0xF];
    return name;
  }

  Platform platform_;

 private:
  void Name(UINT32 index, std::u16string_view name, const EFI_GUID& guid) {
    auto* record = reinterpret_cast<SETUP_VARIABLE*>(reinterpret_cast<UINT8*>(list_.data()) + kRecordsAt +
                                                     sizeof(SETUP_VARIABLE) * index);
    std::memcpy(record->Name, name.data(), name.size() * sizeof(CHAR16));
    record->Guid = guid;
  }

  std::vector<UINT64> list_;  // 8-byte aligned
};
