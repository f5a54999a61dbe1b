#include "tests/platform/volumes.h"

#include <string.h>

#include <algorithm>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"
#include "tests/platform/platform_reader.h"
#include "uefi/hii/package.h"

namespace {

constexpr UINTN kFileAlignment = 8;
constexpr UINTN kSectionAlignment = 4;
constexpr UINT8 kErased = 0xFF;
constexpr UINT32 kKeySize = sizeof(UINT64);
constexpr UINT8 kAlignmentShift = 3;  // FFS_ATTRIB_DATA_ALIGNMENT is bits 3-5
// A volume's files are memory-mapped and readable; nothing can be written.
constexpr EFI_FV_ATTRIBUTES kVolumeAttributes =
    EFI_FV2_READ_ENABLE_CAP | EFI_FV2_READ_STATUS | EFI_FV2_LOCK_STATUS | EFI_FV2_WRITE_POLICY_RELIABLE;
constexpr UINTN kMaxEncapsulationDepth = 8;

using VOLUME = PlatformVolumes::VOLUME;
using FILE_RECORD = PlatformVolumes::FV_FILE;

UINTN AlignUp(UINTN value, UINTN alignment) { return (value + alignment - 1) / alignment * alignment; }

UINT16 Sum16(std::span<const UINT8> bytes) {
  UINT16 sum = 0;
  for (UINTN i = 0; i + 1 < bytes.size(); i += 2) sum = static_cast<UINT16>(sum + (bytes[i] | bytes[i + 1] << 8));
  return sum;
}

UINT8 Sum8(std::span<const UINT8> bytes) {
  UINT8 sum = 0;
  for (UINT8 b : bytes) sum = static_cast<UINT8>(sum + b);
  return sum;
}

// The state bits as if the erase polarity were 0.
UINT8 FileState(UINT8 stored, bool erasePolarity) { return erasePolarity ? static_cast<UINT8>(~stored) : stored; }

// The highest state bit set is the file's state (PI volume 3, section 2.1.4.1).
bool IsLiveFile(UINT8 state) {
  for (UINT8 bit = EFI_FILE_HEADER_INVALID; bit; bit >>= 1)
    if (state & bit) return bit == EFI_FILE_DATA_VALID || bit == EFI_FILE_MARKED_FOR_UPDATE;
  return false;
}

bool ParseFile(std::span<const UINT8> volume, UINTN offset, bool erasePolarity, FILE_RECORD* file, UINTN* size,
               bool* live) {
  PlatformReader in(volume.subspan(offset));
  const auto header = in.Read<EFI_FFS_FILE_HEADER>();
  if (!in.Ok()) return false;
  UINTN headerSize = sizeof(EFI_FFS_FILE_HEADER);
  UINT64 fileSize = FfsSize24(header.Size);
  if (IsFfsFile2(&header)) {
    fileSize = in.Read<UINT64>();
    headerSize = sizeof(EFI_FFS_FILE_HEADER2);
  }
  if (!in.Ok() || fileSize < headerSize || fileSize > volume.size() - offset) return false;
  *size = static_cast<UINTN>(fileSize);
  *live = IsLiveFile(FileState(header.State, erasePolarity));
  if (!*live) return true;

  // The header sums to zero with State and the file checksum counted as zero.
  std::vector<UINT8> copy(volume.begin() + offset, volume.begin() + offset + headerSize);
  auto* counted = reinterpret_cast<EFI_FFS_FILE_HEADER*>(copy.data());
  counted->State = 0;
  counted->IntegrityCheck.Checksum.File = 0;
  if (Sum8(copy) != 0) return false;
  const std::span<const UINT8> data = volume.subspan(offset + headerSize, static_cast<UINTN>(fileSize) - headerSize);
  if (header.Attributes & FFS_ATTRIB_CHECKSUM) {
    if (static_cast<UINT8>(Sum8(data) + header.IntegrityCheck.Checksum.File) != 0) return false;
  } else if (header.IntegrityCheck.Checksum.File != FFS_FIXED_CHECKSUM) {
    return false;
  }
  *file = FILE_RECORD{header.Name, header.Type, header.Attributes, data};
  return true;
}

bool IsErased(std::span<const UINT8> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](UINT8 b) { return b == kErased; });
}

struct SECTION {
  EFI_SECTION_TYPE Type;
  std::span<const UINT8> Body;  // after the common header
  UINTN HeaderSize;
};

// The sections of `bytes` in order, checked for length; false when one runs past the end.
bool ParseSections(std::span<const UINT8> bytes, std::vector<SECTION>* sections) {
  UINTN offset = 0;
  while (offset < bytes.size()) {
    PlatformReader in(bytes.subspan(offset));
    const auto header = in.Read<EFI_COMMON_SECTION_HEADER>();
    UINT64 size = FfsSize24(header.Size);
    UINTN headerSize = sizeof(EFI_COMMON_SECTION_HEADER);
    if (IsSectionHeader2(&header)) {
      size = in.Read<UINT32>();
      headerSize = sizeof(EFI_COMMON_SECTION_HEADER2);
    }
    if (!in.Ok() || size < headerSize || size > bytes.size() - offset) return false;
    sections->push_back(
        SECTION{header.Type, bytes.subspan(offset + headerSize, static_cast<UINTN>(size) - headerSize), headerSize});
    offset = AlignUp(offset + static_cast<UINTN>(size), kSectionAlignment);
  }
  return true;
}

// Looks for the `instance`-th section of `type` (counting from 0), depth first through the
// encapsulations whose contents lie open: uncompressed compression sections and GUID-defined
// sections that need no processing.
bool FindSection(std::span<const UINT8> bytes, EFI_SECTION_TYPE type, UINTN* instance, std::span<const UINT8>* found,
                 UINTN depth, bool* corrupt) {
  std::vector<SECTION> sections;
  if (!ParseSections(bytes, &sections) || depth > kMaxEncapsulationDepth) {
    *corrupt = true;
    return false;
  }
  for (const SECTION& section : sections) {
    if (type == EFI_SECTION_ALL || section.Type == type) {
      if ((*instance)-- == 0) {
        *found = section.Body;
        return true;
      }
    }
    PlatformReader in(section.Body);
    if (section.Type == EFI_SECTION_COMPRESSION) {
      in.Skip(sizeof(UINT32));
      const UINT8 compression = in.Read<UINT8>();
      if (in.Ok() && compression == EFI_NOT_COMPRESSED &&
          FindSection(in.Rest(), type, instance, found, depth + 1, corrupt))
        return true;
    } else if (section.Type == EFI_SECTION_GUID_DEFINED) {
      in.Skip(sizeof(EFI_GUID));
      const UINT16 dataOffset = in.Read<UINT16>();
      const UINT16 attributes = in.Read<UINT16>();
      const UINTN bodyOffset = dataOffset >= section.HeaderSize ? dataOffset - section.HeaderSize : 0;
      if (in.Ok() && !(attributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) && bodyOffset <= section.Body.size() &&
          FindSection(section.Body.subspan(bodyOffset), type, instance, found, depth + 1, corrupt))
        return true;
    }
    if (*corrupt) return false;
  }
  return false;
}

const FILE_RECORD* FindFile(const VOLUME& volume, const EFI_GUID* name) {
  for (const FILE_RECORD& file : volume.Files)
    if (file.Name == *name) return &file;
  return nullptr;
}

EFI_FV_FILE_ATTRIBUTES FileAttributes(const FILE_RECORD& file) {
  constexpr UINT8 kAlignmentLog2[] = {0, 4, 7, 9, 10, 12, 15, 16};
  const UINT8 alignment = kAlignmentLog2[(file.Attributes & FFS_ATTRIB_DATA_ALIGNMENT) >> kAlignmentShift];
  return alignment | EFI_FV_FILE_ATTRIB_MEMORY_MAPPED |
         ((file.Attributes & FFS_ATTRIB_FIXED) ? EFI_FV_FILE_ATTRIB_FIXED : 0);
}

// The buffer contract of ReadFile and ReadSection: the callee allocates when *Buffer is null;
// a caller's buffer that is too small gets what fits and a warning.
EFI_STATUS Deliver(std::span<const UINT8> data, void** buffer, UINTN* size) {
  if (!*buffer) {
    void* out = nullptr;
    if (Platform::Current().Memory().AllocatePool(EfiBootServicesData, data.size(), &out) != EFI_SUCCESS)
      return EFI_OUT_OF_RESOURCES;
    memcpy(out, data.data(), data.size());
    *buffer = out;
    *size = data.size();
    return EFI_SUCCESS;
  }
  const UINTN copied = std::min(*size, data.size());
  memcpy(*buffer, data.data(), copied);
  const bool whole = copied == data.size();
  *size = data.size();
  return whole ? EFI_SUCCESS : EFI_WARN_BUFFER_TOO_SMALL;
}

void Limit(const char* service) { Platform::Current().Events().RequireTplAtMost(TPL_NOTIFY, service); }

EFI_STATUS EFIAPI GetVolumeAttributesService(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, EFI_FV_ATTRIBUTES* attributes) {
  if (!attributes) return EFI_INVALID_PARAMETER;
  *attributes = kVolumeAttributes;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetVolumeAttributesService(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, EFI_FV_ATTRIBUTES* attributes) {
  if (!attributes) return EFI_INVALID_PARAMETER;
  *attributes = kVolumeAttributes;
  return EFI_ACCESS_DENIED;
}

EFI_STATUS EFIAPI ReadFileService(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* name, void** buffer,
                                  UINTN* size, EFI_FV_FILETYPE* type, EFI_FV_FILE_ATTRIBUTES* attributes,
                                  UINT32* authentication) {
  Limit("ReadFile");
  if (!name || !size || !type || !attributes || !authentication) return EFI_INVALID_PARAMETER;
  const FILE_RECORD* file = FindFile(PlatformVolumes::Of(self), name);
  if (!file) return EFI_NOT_FOUND;
  *type = file->Type;
  *attributes = FileAttributes(*file);
  *authentication = 0;
  if (!buffer) {
    *size = file->Data.size();
    return EFI_SUCCESS;
  }
  return Deliver(file->Data, buffer, size);
}

EFI_STATUS EFIAPI ReadSectionService(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* name,
                                     EFI_SECTION_TYPE type, UINTN instance, void** buffer, UINTN* size,
                                     UINT32* authentication) {
  Limit("ReadSection");
  if (!name || !buffer || !size || !authentication) return EFI_INVALID_PARAMETER;
  const FILE_RECORD* file = FindFile(PlatformVolumes::Of(self), name);
  if (!file) return EFI_NOT_FOUND;
  // Raw and pad files have no sections.
  if (file->Type == EFI_FV_FILETYPE_RAW || file->Type == EFI_FV_FILETYPE_FFS_PAD) return EFI_NOT_FOUND;
  std::span<const UINT8> found;
  bool corrupt = false;
  if (!FindSection(file->Data, type, &instance, &found, 0, &corrupt))
    return corrupt ? EFI_VOLUME_CORRUPTED : EFI_NOT_FOUND;
  *authentication = 0;
  return Deliver(found, buffer, size);
}

EFI_STATUS EFIAPI WriteFileService(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, UINT32, EFI_FV_WRITE_POLICY,
                                   EFI_FV_WRITE_FILE_DATA*) {
  return EFI_WRITE_PROTECTED;
}

EFI_STATUS EFIAPI GetNextFileService(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, void* key, EFI_FV_FILETYPE* type,
                                     EFI_GUID* name, EFI_FV_FILE_ATTRIBUTES* attributes, UINTN* size) {
  Limit("GetNextFile");
  if (!key || !type || !name || !attributes || !size) return EFI_INVALID_PARAMETER;
  const VOLUME& volume = PlatformVolumes::Of(self);
  // The key is the index of the next file to look at.
  UINT64 next = 0;
  memcpy(&next, key, sizeof(next));
  for (; next < volume.Files.size(); ++next) {
    const FILE_RECORD& file = volume.Files[next];
    if (file.Type == EFI_FV_FILETYPE_FFS_PAD) continue;
    if (*type != EFI_FV_FILETYPE_ALL && file.Type != *type) continue;
    *type = file.Type;
    *name = file.Name;
    *attributes = FileAttributes(file);
    *size = file.Data.size();
    ++next;
    memcpy(key, &next, sizeof(next));
    return EFI_SUCCESS;
  }
  memcpy(key, &next, sizeof(next));
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI GetInfoService(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, const EFI_GUID*, UINTN*, void*) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI SetInfoService(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, const EFI_GUID*, UINTN, const void*) {
  return EFI_WRITE_PROTECTED;
}

// The volume header, then every file; the volume's name comes from its extended header.
bool ParseVolume(std::span<const UINT8> bytes, std::vector<FILE_RECORD>* files, EFI_GUID* name) {
  PlatformReader in(bytes);
  const auto header = in.Read<EFI_FIRMWARE_VOLUME_HEADER>();
  if (!in.Ok() || header.Signature != EFI_FVH_SIGNATURE || header.Revision != EFI_FVH_REVISION) return false;
  if (!(header.FileSystemGuid == EFI_FIRMWARE_FILE_SYSTEM2_GUID) &&
      !(header.FileSystemGuid == EFI_FIRMWARE_FILE_SYSTEM3_GUID))
    return false;
  if (header.FvLength > bytes.size() || header.HeaderLength < sizeof(EFI_FIRMWARE_VOLUME_HEADER) ||
      header.HeaderLength > header.FvLength || header.HeaderLength % 2)
    return false;
  const std::span<const UINT8> volume = bytes.first(static_cast<UINTN>(header.FvLength));
  if (Sum16(volume.first(header.HeaderLength)) != 0) return false;
  if (header.ExtHeaderOffset) {
    PlatformReader ext(volume);
    ext.Seek(header.ExtHeaderOffset);
    *name = ext.Read<EFI_GUID>();
    if (!ext.Ok()) return false;
  }
  const bool erasePolarity = (header.Attributes & EFI_FVB2_ERASE_POLARITY) != 0;
  UINTN offset = AlignUp(header.HeaderLength, kFileAlignment);
  while (offset + sizeof(EFI_FFS_FILE_HEADER) <= volume.size()) {
    // Erased space ends the files.
    if (IsErased(volume.subspan(offset, sizeof(EFI_FFS_FILE_HEADER)))) break;
    FILE_RECORD file{};
    UINTN size = 0;
    bool live = false;
    if (!ParseFile(volume, offset, erasePolarity, &file, &size, &live)) return false;
    if (live) {
      for (const FILE_RECORD& other : *files)
        if (other.Name == file.Name && file.Type != EFI_FV_FILETYPE_FFS_PAD) return false;
      files->push_back(file);
    }
    offset = AlignUp(offset + size, kFileAlignment);
  }
  return true;
}

}  // namespace

VOLUME& PlatformVolumes::Of(const EFI_FIRMWARE_VOLUME2_PROTOCOL* protocol) {
  return *reinterpret_cast<VOLUME*>(const_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(protocol));
}

EFI_STATUS PlatformVolumes::Add(std::span<const UINT8> bytes, EFI_HANDLE* handle) {
  if (!handle) return EFI_INVALID_PARAMETER;
  auto volume = std::make_unique<VOLUME>();
  static_assert(offsetof(VOLUME, Protocol) == 0);
  volume->Bytes.assign(bytes.begin(), bytes.end());
  EFI_GUID name{};
  // The files point into the volume's own copy of the bytes.
  if (!ParseVolume(volume->Bytes, &volume->Files, &name)) return EFI_VOLUME_CORRUPTED;
  volume->Protocol = EFI_FIRMWARE_VOLUME2_PROTOCOL{GetVolumeAttributesService,
                                                   SetVolumeAttributesService,
                                                   ReadFileService,
                                                   ReadSectionService,
                                                   WriteFileService,
                                                   GetNextFileService,
                                                   kKeySize,
                                                   nullptr,
                                                   GetInfoService,
                                                   SetInfoService};
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node{
      {DevicePathType::Media, MediaSubType::PiwgFirmwareVolume, {sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH), 0}}, name};
  const EFI_DEVICE_PATH_PROTOCOL end{DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};
  volume->DevicePath.resize(sizeof(node) + sizeof(end));
  memcpy(volume->DevicePath.data(), &node, sizeof(node));
  memcpy(volume->DevicePath.data() + sizeof(node), &end, sizeof(end));

  EFI_HANDLE installed = nullptr;
  const EFI_STATUS status = Platform::Current().Handles().InstallMultiple(
      &installed, {{&EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &volume->Protocol},
                   {&EFI_DEVICE_PATH_PROTOCOL_GUID, volume->DevicePath.data()}});
  if (EFI_ERROR(status)) return status;
  volume->Handle = installed;
  *handle = installed;
  volumes_.push_back(std::move(volume));
  return EFI_SUCCESS;
}

void PlatformVolumes::BindImage(EFI_HANDLE image, EFI_HANDLE volumeHandle, const EFI_GUID& file,
                                std::span<const UINT8> packageList) {
  const auto found = std::find_if(volumes_.begin(), volumes_.end(),
                                  [volumeHandle](const auto& v) { return v->Handle == volumeHandle; });
  if (found == volumes_.end()) PlatformFail("BindImage: %p is no volume of this platform", volumeHandle);
  if (!FindFile(**found, &file)) PlatformFail("BindImage: the volume has no file %s", PlatformGuidText(file).c_str());
  struct {
    MEDIA_FW_VOL_FILEPATH_DEVICE_PATH File;
    EFI_DEVICE_PATH_PROTOCOL End;
  } path = {
      {{DevicePathType::Media, MediaSubType::PiwgFirmwareFile, {sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH), 0}}, file},
      {DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}}};
  Platform& platform = Platform::Current();
  platform.Images().SetSource(image, volumeHandle, &path.File.Header);
  if (packageList.empty()) return;
  packageLists_.emplace_back(packageList.begin(), packageList.end());
  EFI_HANDLE target = image;
  if (platform.Handles().Install(&target, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                 packageLists_.back().data()) != EFI_SUCCESS)
    PlatformFail("BindImage: the image already has a package list");
}
