#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

// The test volume (volume/manifest.json): a pad file with the extended header at 0x48, the
// driver at 0x78 (sections from 0x90: PE32, DXE dependency, two freeform, user interface) and
// a raw file.
constexpr EFI_GUID kVolumeName = {0x5A1B4F0E, 0x2D33, 0x4C6A, {0x9E, 0x1F, 0x0B, 0x7C, 0x8D, 0x9E, 0x0F, 0x10}};
constexpr EFI_GUID kDriver = {0xD1A2B3C4, 0x0001, 0x4E5F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x5B}};
constexpr EFI_GUID kRaw = {0xD1A2B3C4, 0x0002, 0x4E5F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x5B}};
constexpr EFI_GUID kSetupData = {0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};
constexpr UINTN kDriverFile = 0x78;
constexpr UINTN kFirstSection = 0x90;

std::vector<UINT8> TestVolume() {
  FILE* file = fopen(VEMO_TEST_VOLUME, "rb");
  EXPECT_NE(file, nullptr) << VEMO_TEST_VOLUME;
  std::vector<UINT8> bytes;
  if (!file) return bytes;
  UINT8 chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}

EFI_FIRMWARE_VOLUME2_PROTOCOL* Fv(EFI_HANDLE handle) {
  void* fv = nullptr;
  EXPECT_EQ(gBS->HandleProtocol(handle, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &fv), EFI_SUCCESS);
  return static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(fv);
}

std::string Section(EFI_FIRMWARE_VOLUME2_PROTOCOL* fv, const EFI_GUID& file, EFI_SECTION_TYPE type, UINTN instance,
                    EFI_STATUS* status) {
  void* buffer = nullptr;
  UINTN size = 0;
  UINT32 authentication = 0;
  *status = fv->ReadSection(fv, &file, type, instance, &buffer, &size, &authentication);
  if (EFI_ERROR(*status)) return "";
  std::string text(static_cast<char*>(buffer), size);
  gBS->FreePool(buffer);
  return text;
}

}  // namespace

TEST(PlatformVolumes, FilesAndSectionsAreRead) {
  Platform platform;
  const std::vector<UINT8> bytes = TestVolume();
  EFI_HANDLE volume = nullptr;
  ASSERT_EQ(platform.Volumes().Add(bytes, &volume), EFI_SUCCESS);
  const auto* path = static_cast<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH*>(
      platform.Handles().Interface(volume, EFI_DEVICE_PATH_PROTOCOL_GUID));
  EXPECT_EQ(path->Header.SubType, MediaSubType::PiwgFirmwareVolume);
  EXPECT_EQ(path->FvFileName, kVolumeName);
  EFI_FIRMWARE_VOLUME2_PROTOCOL* fv = Fv(volume);

  // The pad file is not listed; a type filter picks files of that type.
  std::vector<UINT64> key(fv->KeySize / sizeof(UINT64) + 1, 0);
  std::vector<EFI_GUID> names;
  for (;;) {
    EFI_FV_FILETYPE type = EFI_FV_FILETYPE_ALL;
    EFI_GUID name;
    EFI_FV_FILE_ATTRIBUTES attributes;
    UINTN size;
    if (fv->GetNextFile(fv, key.data(), &type, &name, &attributes, &size) != EFI_SUCCESS) break;
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<EFI_GUID>{kDriver, kRaw}));
  std::fill(key.begin(), key.end(), 0);
  EFI_FV_FILETYPE type = EFI_FV_FILETYPE_RAW;
  EFI_GUID name;
  EFI_FV_FILE_ATTRIBUTES attributes;
  UINTN size;
  ASSERT_EQ(fv->GetNextFile(fv, key.data(), &type, &name, &attributes, &size), EFI_SUCCESS);
  EXPECT_EQ(name, kRaw);
  EXPECT_EQ(size, 10u);

  // ReadFile allocates, or fills what the caller's buffer holds and warns.
  void* data = nullptr;
  UINT32 authentication;
  ASSERT_EQ(fv->ReadFile(fv, &kRaw, &data, &size, &type, &attributes, &authentication), EFI_SUCCESS);
  EXPECT_EQ(std::string(static_cast<char*>(data), size), "a raw file");
  gBS->FreePool(data);
  char small[5] = {};
  data = small;
  size = sizeof(small);
  EXPECT_EQ(fv->ReadFile(fv, &kRaw, &data, &size, &type, &attributes, &authentication), EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::string(small, 5), "a raw");
  EXPECT_EQ(size, 10u);

  struct CASE {
    EFI_GUID File;
    EFI_SECTION_TYPE Type;
    UINTN Instance;
    EFI_STATUS Status;
    std::string Starts;
  };
  const std::string setupGuid(reinterpret_cast<const char*>(&kSetupData), sizeof(EFI_GUID));
  const CASE cases[] = {
      {kDriver, EFI_SECTION_PE32, 0, EFI_SUCCESS, "MZ: stands"},
      {kDriver, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 0, EFI_SUCCESS, setupGuid + "setup data"},
      {kDriver, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 1, EFI_SUCCESS, "\x00\x11\x22\x33"},
      {kDriver, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 2, EFI_NOT_FOUND, ""},
      {kDriver, EFI_SECTION_USER_INTERFACE, 0, EFI_SUCCESS, std::string("T\0e\0s\0t\0", 8)},
      {kDriver, EFI_SECTION_ALL, 1, EFI_SUCCESS, "\x06\x08"},  // the dependency expression TRUE
      {kDriver, EFI_SECTION_RAW, 0, EFI_NOT_FOUND, ""},
      {kRaw, EFI_SECTION_ALL, 0, EFI_NOT_FOUND, ""},
      {kVolumeName, EFI_SECTION_ALL, 0, EFI_NOT_FOUND, ""},
  };
  for (const CASE& c : cases) {
    EFI_STATUS status;
    const std::string found = Section(fv, c.File, c.Type, c.Instance, &status);
    EXPECT_EQ(status, c.Status) << "type " << static_cast<UINT32>(c.Type) << " instance " << c.Instance;
    EXPECT_EQ(found.substr(0, c.Starts.size()), c.Starts)
        << "type " << static_cast<UINT32>(c.Type) << " instance " << c.Instance;
  }
}

TEST(PlatformVolumes, DamagedVolumesAreRefused) {
  Platform platform;
  struct CASE {
    const char* What;
    UINTN Offset;
    UINT8 Xor;
  };
  const CASE cases[] = {
      {"signature", 0x28, 0x01},
      {"volume header checksum", 0x32, 0x01},
      {"volume length past the buffer", 0x22, 0x10},
      {"file header checksum", kDriverFile + 0x10, 0x01},
      {"file size past the volume", kDriverFile + 0x16, 0x40},
      {"fixed file checksum", kDriverFile + 0x11, 0x01},
  };
  for (const CASE& c : cases) {
    std::vector<UINT8> bytes = TestVolume();
    bytes[c.Offset] ^= c.Xor;
    EFI_HANDLE volume = nullptr;
    EXPECT_EQ(platform.Volumes().Add(bytes, &volume), EFI_VOLUME_CORRUPTED) << c.What;
    EXPECT_EQ(volume, nullptr) << c.What;
  }
  EXPECT_TRUE(platform.Handles().HandlesWith(EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID).empty());

  // Section lengths are not covered by a checksum: a bad one shows when the sections are read.
  std::vector<UINT8> bytes = TestVolume();
  bytes[kFirstSection + 2] = 0x10;
  EFI_HANDLE volume = nullptr;
  ASSERT_EQ(platform.Volumes().Add(bytes, &volume), EFI_SUCCESS);
  EFI_STATUS status;
  Section(Fv(volume), kDriver, EFI_SECTION_USER_INTERFACE, 0, &status);
  EXPECT_EQ(status, EFI_VOLUME_CORRUPTED);
}

TEST(PlatformVolumes, TheProductFindsItsOwnFile) {
  Platform platform;
  EFI_HANDLE volume = nullptr;
  ASSERT_EQ(platform.Volumes().Add(TestVolume(), &volume), EFI_SUCCESS);
  const std::vector<UINT8> packageList = {1, 2, 3};
  platform.Volumes().BindImage(gImageHandle, volume, kDriver, packageList);

  // What a driver does to read its own sections.
  EFI_LOADED_IMAGE_PROTOCOL* image = nullptr;
  ASSERT_EQ(gBS->HandleProtocol(gImageHandle, &EFI_LOADED_IMAGE_PROTOCOL_GUID, reinterpret_cast<void**>(&image)),
            EFI_SUCCESS);
  ASSERT_EQ(image->DeviceHandle, volume);
  ASSERT_EQ(image->FilePath->SubType, MediaSubType::PiwgFirmwareFile);
  const EFI_GUID own = reinterpret_cast<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH*>(image->FilePath)->FvFileName;
  EFI_STATUS status;
  EXPECT_EQ(Section(Fv(image->DeviceHandle), own, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 0, &status).substr(16),
            "setup data");
  void* list = nullptr;
  ASSERT_EQ(gBS->HandleProtocol(gImageHandle, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, &list), EFI_SUCCESS);
  EXPECT_EQ(static_cast<UINT8*>(list)[2], 3);
  EXPECT_DEATH(platform.Volumes().BindImage(gImageHandle, volume, kVolumeName), "the volume has no file");
}
