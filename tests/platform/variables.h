// The variable store of the runtime services (UEFI 2.10, section 8.2), with failure injection
// for writes and a size limit per variable like the emulator's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "uefi/runtime_services.h"

struct PLATFORM_VARIABLE {
  std::u16string Name;
  EFI_GUID Guid;
  UINT32 Attributes;
  std::vector<UINT8> Data;
};

class PlatformVariables {
 public:
  // The emulator's store takes at most this many bytes of data in one variable.
  static constexpr UINTN kDefaultMaxDataSize = 33732;
  static constexpr UINT64 kStoreSize = 256 * 1024;

  // --- for tests
  // Writes without any of the checks; the store keeps the order of first writes.
  void Preset(std::u16string_view name, const EFI_GUID& guid, UINT32 attributes, std::vector<UINT8> data);
  template <typename T>
  void PresetValue(std::u16string_view name, const EFI_GUID& guid, UINT32 attributes, const T& value) {
    const auto* bytes = reinterpret_cast<const UINT8*>(&value);
    Preset(name, guid, attributes, std::vector<UINT8>(bytes, bytes + sizeof(T)));
  }
  std::optional<PLATFORM_VARIABLE> Find(std::u16string_view name, const EFI_GUID& guid) const;
  const std::vector<PLATFORM_VARIABLE>& All() const { return store_; }
  void Erase(std::u16string_view name, const EFI_GUID& guid);

  void SetMaxDataSize(UINTN bytes) { maxDataSize_ = bytes; }
  // The nth SetVariable from now (1 is the next) fails with `status` and changes nothing.
  void FailNthWrite(UINT64 nth, EFI_STATUS status = EFI_DEVICE_ERROR);
  // Every write of a variable of this name (any GUID) fails with `status`.
  void RefuseWrites(std::u16string_view name, EFI_STATUS status = EFI_WRITE_PROTECTED);
  void AllowWrites(std::u16string_view name);
  UINT64 WriteCount() const { return writes_; }  // SetVariable calls so far, refused ones included

  // --- the services
  EFI_STATUS Get(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* dataSize, void* data) const;
  EFI_STATUS GetNextName(UINTN* nameSize, CHAR16* name, EFI_GUID* guid) const;
  EFI_STATUS Set(const CHAR16* name, const EFI_GUID* guid, UINT32 attributes, UINTN dataSize, const void* data);
  EFI_STATUS QueryInfo(UINT32 attributes, UINT64* maximumStorage, UINT64* remainingStorage,
                       UINT64* maximumVariableSize) const;

 private:
  PLATFORM_VARIABLE* Lookup(std::u16string_view name, const EFI_GUID& guid);
  const PLATFORM_VARIABLE* Lookup(std::u16string_view name, const EFI_GUID& guid) const;

  std::vector<PLATFORM_VARIABLE> store_;
  UINTN maxDataSize_ = kDefaultMaxDataSize;
  UINT64 writes_ = 0;
  UINT64 failAt_ = 0;
  EFI_STATUS failStatus_ = EFI_DEVICE_ERROR;
  std::vector<std::pair<std::u16string, EFI_STATUS>> refused_;
};
