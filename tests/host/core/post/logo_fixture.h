// Small stand-ins for the logo tests: 24-bit bitmaps built in memory, a firmware volume that
// answers section reads from a table, and an ACPI Table protocol that keeps what is installed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/acpi_table.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/graphics_output.h"

// The display counts for the POST graphics once its handle has a device path.
inline void GiveDisplayADevicePath() {
  static EFI_DEVICE_PATH_PROTOCOL endOfPath{DevicePathType::End, EndSubType::Entire, {sizeof(endOfPath), 0}};
  EFI_HANDLE out = gST->ConsoleOutHandle;
  ASSERT_EQ(gBS->InstallProtocolInterface(&out, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &endOfPath),
            EFI_SUCCESS);
}

// A bottom-up 24-bit BMP whose pixel (x, y) is colour(x, y).
template <typename COLOUR>
std::vector<UINT8> MakeBmp(UINT32 width, UINT32 height, COLOUR colour) {
  const UINT32 stride = (width * 3 + 3) / 4 * 4;
  std::vector<UINT8> file(54 + stride * height, 0);
  auto put32 = [&](UINTN at, UINT32 value) { std::memcpy(&file[at], &value, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<UINT32>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  file[26] = 1;
  file[28] = 24;
  for (UINT32 y = 0; y < height; ++y) {
    for (UINT32 x = 0; x < width; ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = colour(x, y);
      UINT8* out = &file[54 + (height - 1 - y) * stride + x * 3];
      out[0] = p.Blue;
      out[1] = p.Green;
      out[2] = p.Red;
    }
  }
  return file;
}

inline bool SamePixel(EFI_GRAPHICS_OUTPUT_BLT_PIXEL a, EFI_GRAPHICS_OUTPUT_BLT_PIXEL b) {
  return a.Blue == b.Blue && a.Green == b.Green && a.Red == b.Red;
}

// A Firmware Volume 2 instance on a handle of its own whose files each hold one section.
class FakeVolume {
 public:
  FakeVolume() {
    protocol_.ReadSection = ReadSection;
    EXPECT_EQ(
        gBS->InstallProtocolInterface(&handle_, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &protocol_),
        EFI_SUCCESS);
  }
  void Add(const EFI_GUID& file, EFI_SECTION_TYPE type, std::vector<UINT8> data) {
    sections_[Key(file, type)] = std::move(data);
  }

 private:
  struct INSTANCE {
    EFI_FIRMWARE_VOLUME2_PROTOCOL Protocol;
    FakeVolume* Owner;
  };
  static std::vector<UINT8> Key(const EFI_GUID& file, EFI_SECTION_TYPE type) {
    std::vector<UINT8> key(sizeof(EFI_GUID) + 1);
    std::memcpy(key.data(), &file, sizeof(EFI_GUID));
    key.back() = type;
    return key;
  }
  static EFI_STATUS EFIAPI ReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* file,
                                       EFI_SECTION_TYPE type, UINTN instance, void** buffer, UINTN* size, UINT32*) {
    const FakeVolume* owner = reinterpret_cast<const INSTANCE*>(self)->Owner;
    const auto found = owner->sections_.find(Key(*file, type));
    if (found == owner->sections_.end() || instance != 0) return EFI_NOT_FOUND;
    const std::vector<UINT8>& data = found->second;
    if (gBS->AllocatePool(EfiBootServicesData, data.size() ? data.size() : 1, buffer) != EFI_SUCCESS) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (!data.empty()) std::memcpy(*buffer, data.data(), data.size());
    *size = data.size();
    return EFI_SUCCESS;
  }

  INSTANCE instance_{{}, this};
  EFI_FIRMWARE_VOLUME2_PROTOCOL& protocol_ = instance_.Protocol;
  EFI_HANDLE handle_ = nullptr;
  std::map<std::vector<UINT8>, std::vector<UINT8>> sections_;
};

// ACPI Table protocol: installed tables by key, as copies.
class FakeAcpiTables {
 public:
  FakeAcpiTables() {
    instance_.Owner = this;
    EXPECT_EQ(gBS->InstallProtocolInterface(&handle_, &EFI_ACPI_TABLE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                            &instance_.Protocol),
              EFI_SUCCESS);
  }
  std::map<UINTN, std::vector<UINT8>> tables;
  UINTN installs = 0;

 private:
  struct INSTANCE {
    EFI_ACPI_TABLE_PROTOCOL Protocol{Install, Uninstall};
    FakeAcpiTables* Owner = nullptr;
  };
  static FakeAcpiTables* Of(EFI_ACPI_TABLE_PROTOCOL* self) { return reinterpret_cast<INSTANCE*>(self)->Owner; }
  static EFI_STATUS EFIAPI Install(EFI_ACPI_TABLE_PROTOCOL* self, const void* table, UINTN size, UINTN* key) {
    FakeAcpiTables* owner = Of(self);
    const auto* bytes = static_cast<const UINT8*>(table);
    *key = ++owner->installs;
    owner->tables[*key] = std::vector<UINT8>(bytes, bytes + size);
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Uninstall(EFI_ACPI_TABLE_PROTOCOL* self, UINTN key) {
    return Of(self)->tables.erase(key) ? EFI_SUCCESS : EFI_NOT_FOUND;
  }

  INSTANCE instance_;
  EFI_HANDLE handle_ = nullptr;
};
