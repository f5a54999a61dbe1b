// A small setup data blob built in memory, and the driver's own firmware file that carries it
// as freeform sections, served by a Firmware Volume 2 instance of the test.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/setup_data/setup_data.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/runtime_services.h"

// Header, title ids, two pages with one control, 24 variables (index 1 is PlatformLang, index 5
// the password record), two package-size slots, no special variables, one form-set key.
class SetupDataBlob {
 public:
  static constexpr UINT32 kVariableCount = 24;

  // specials: the GUIDs of the special-variable list's records.
  explicit SetupDataBlob(const std::vector<EFI_GUID>& specials = {}) {
    Append(sizeof(SETUP_DATA_HEADER));
    Header().TitleStringIds = Append(6 * sizeof(UINT16));
    SetVersionLine(0x99);
    const UINT32 pageList = Header().PageList = Append(4 + 2 * 4);
    const UINT32 root = Append(sizeof(SETUP_PAGE));
    const UINT32 page = Append(sizeof(SETUP_PAGE) + sizeof(UINT32));
    const UINT32 controlArea = Header().ControlArea = Append(SetupControlSize(1, 0));
    Word(pageList) = 2;
    Word(pageList + 4) = root - pageList;
    Word(pageList + 8) = page - pageList;
    At<SETUP_PAGE>(page).FormId = 0x2711;
    At<SETUP_PAGE>(page).PageNumber = 1;
    At<SETUP_PAGE>(page).ControlCount = 1;
    Word(page + sizeof(SETUP_PAGE)) = 0;
    At<SETUP_CONTROL>(controlArea).ValueSize = At<SETUP_CONTROL>(controlArea).RecordValueSize = 1;

    const UINT32 variableList = Header().VariableList = Append(4 + kVariableCount * 4);
    Word(variableList) = kVariableCount;
    for (UINT32 i = 0; i < kVariableCount; ++i) {
      const UINT32 record = Append(sizeof(SETUP_VARIABLE));
      Word(variableList + 4 + 4 * i) = record - variableList;
      SETUP_VARIABLE& variable = At<SETUP_VARIABLE>(record);
      variable.Guid = kVendorGuid;
      Name(variable, u"Var");
    }
    SETUP_VARIABLE& language = At<SETUP_VARIABLE>(variableList + Word(variableList + 4 + 4));
    language.Guid = EFI_GLOBAL_VARIABLE_GUID;
    Name(language, u"PlatformLang");
    Name(At<SETUP_VARIABLE>(variableList + Word(variableList + 4 + 4 * 5)), u"MRVLumeSetup");

    Header().FormSetPackageSizes = Append(2 * sizeof(FORMSET_PACKAGE_SIZE));
    const UINT32 special = Header().SpecialVariableList = Append(4 + 4 * static_cast<UINT32>(specials.size()));
    Word(special) = static_cast<UINT32>(specials.size());
    for (UINT32 i = 0; i < specials.size(); ++i) {
      const UINT32 record = Append(sizeof(SETUP_VARIABLE));
      Word(special + 4 + 4 * i) = record - special;
      At<SETUP_VARIABLE>(record).Guid = specials[i];
    }
    const UINT32 keyList = Header().FormSetKeyList = Append(8);
    const UINT32 key = Append(sizeof(FORMSET_KEY));
    Word(keyList) = 1;
    Word(keyList + 4) = key - keyList;
  }

  static constexpr EFI_GUID kVendorGuid = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};

  ::Bytes Bytes() const { return {bytes_.data(), bytes_.size()}; }
  UINT32 Size() const { return static_cast<UINT32>(bytes_.size()); }
  // The section's data: the subtype GUID, then the blob.
  std::vector<UINT8> Section() const {
    std::vector<UINT8> section(sizeof(EFI_GUID));
    std::memcpy(section.data(), &SETUP_DATA_SECTION_GUID, sizeof(EFI_GUID));
    section.insert(section.end(), bytes_.begin(), bytes_.end());
    return section;
  }

  SETUP_DATA_HEADER& Header() { return At<SETUP_DATA_HEADER>(0); }
  UINT32& Word(UINT32 offset) { return At<UINT32>(offset); }
  SETUP_PAGE& PageOne() { return At<SETUP_PAGE>(PageOneAt()); }
  UINT32& FirstControlOffset() { return Word(PageOneAt() + sizeof(SETUP_PAGE)); }
  SETUP_CONTROL& FirstControl() { return At<SETUP_CONTROL>(Header().ControlArea); }
  void SetVersionLine(UINT16 id) { At<UINT16>(Header().TitleStringIds + 2 * kVersionLineEntry) = id; }
  void Cut(UINT32 size) { bytes_.resize(size); }

 private:
  UINT32 PageOneAt() { return Header().PageList + Word(Header().PageList + 8); }
  template <typename T>
  T& At(UINT32 offset) {
    return *reinterpret_cast<T*>(bytes_.data() + offset);
  }
  // Room for a record at the next 8-byte boundary; its offset.
  UINT32 Append(UINTN size) {
    const UINT32 at = static_cast<UINT32>((bytes_.size() + 7) & ~UINTN{7});
    bytes_.resize(at + size);
    return at;
  }
  static void Name(SETUP_VARIABLE& variable, const std::u16string& name) {
    std::memset(variable.Name, 0, sizeof(variable.Name));
    std::memcpy(variable.Name, name.c_str(), name.size() * sizeof(CHAR16));
  }

  std::vector<UINT8> bytes_;
};

// The driver's firmware file: the loaded image names it in its file path, and the volume on the
// image's device handle serves its freeform sections in order.
class FirmwareFileWithSections {
 public:
  static constexpr EFI_GUID kFileName = {0x5A5A5A5A, 0x1234, 0x4321, {1, 2, 3, 4, 5, 6, 7, 8}};

  FirmwareFileWithSections(Platform& platform, std::initializer_list<std::vector<UINT8>> sections)
      : platform_(platform), sections_(sections) {
    instance_.self = this;
    instance_.protocol.ReadSection = ReadSection;
    EFI_HANDLE volume = nullptr;
    platform.Handles().Install(&volume, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &instance_.protocol);
    path_.file.Header = {
        DevicePathType::Media, MediaSubType::PiwgFirmwareFile, {sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH), 0}};
    path_.file.FvFileName = kFileName;
    path_.end = {DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};
    EFI_LOADED_IMAGE_PROTOCOL* image = platform.Images().LoadedImage(platform.ImageHandle());
    image->DeviceHandle = volume;
    image->FilePath = &path_.file.Header;
    mark_ = platform.Memory().Mark();
  }

  UINTN SectionsRead() const { return reads_; }
  // The memory serial once the file is in place: what the product allocates comes after it.
  UINT64 Mark() const { return mark_; }

 private:
  struct Instance {
    EFI_FIRMWARE_VOLUME2_PROTOCOL protocol;
    FirmwareFileWithSections* self;
  };
#pragma pack(push, 1)
  struct FilePath {
    MEDIA_FW_VOL_FILEPATH_DEVICE_PATH file;
    EFI_DEVICE_PATH_PROTOCOL end;
  };
#pragma pack(pop)

  static EFI_STATUS EFIAPI ReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* name,
                                       EFI_SECTION_TYPE type, UINTN instance, void** buffer, UINTN* size,
                                       UINT32* authentication) {
    auto* self = reinterpret_cast<const Instance*>(This)->self;
    if (!(*name == kFileName) || type != EFI_SECTION_FREEFORM_SUBTYPE_GUID || instance >= self->sections_.size()) {
      return EFI_NOT_FOUND;
    }
    const std::vector<UINT8>& section = self->sections_[instance];
    if (gBS->AllocatePool(EfiBootServicesData, section.size() + 1, buffer) != EFI_SUCCESS) return EFI_OUT_OF_RESOURCES;
    std::memcpy(*buffer, section.data(), section.size());
    *size = section.size();
    *authentication = 0;
    ++self->reads_;
    return EFI_SUCCESS;
  }

  Platform& platform_;
  std::vector<std::vector<UINT8>> sections_;
  Instance instance_{};
  FilePath path_{};
  UINTN reads_ = 0;
  UINT64 mark_ = 0;
};
