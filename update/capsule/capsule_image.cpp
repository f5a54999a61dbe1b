#include "update/capsule/capsule_image.h"

#include <algorithm>

#include "build_settings.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/guided_section_extraction.h"
#include "uefi/protocol/decompress.h"

namespace {

constexpr UINTN kVolumeScanStep = 4096;  // volumes start on a 4 KiB boundary of the image
constexpr UINTN kFileAlignment = 8;
constexpr UINTN kSectionAlignment = 4;
constexpr UINT32 kErasedWord = 0xFFFFFFFF;
constexpr EFI_FFS_FILE_STATE kErasedState = 0xFF;
constexpr UINTN kFileStateOffset = offsetof(EFI_FFS_FILE_HEADER, State);
constexpr UINTN kLzmaPropertiesSize = 5;
constexpr UINTN kLzmaHeaderSize = kLzmaPropertiesSize + sizeof(UINT64);
// The standard decompressor's scratch need is a few tens of KiB; more is not a real stream.
constexpr UINT32 kMaxScratchSize = 1u << 20;

// One search: how deep it has gone and how much it has expanded so far.
struct WALK {
  UINT32 Depth = 0;
  UINT64 Expanded = 0;
};

// A section checked against the run that holds it.
struct SECTION_VIEW {
  EFI_SECTION_TYPE Type;
  Bytes Whole;  // header included
  Bytes Body;   // after the common header (4 or 8 bytes)
};

// A file checked against the volume that holds it.
struct FILE_VIEW {
  EFI_GUID Name;
  EFI_FV_FILETYPE Type;
  Bytes Whole;
  Bytes Body;  // the sections, after the 24- or 32-byte header
};

struct VOLUME_VIEW {
  Bytes Whole;      // FvLength bytes
  UINTN FirstFile;  // offset of the first file
};

UINTN AlignUp(UINTN value, UINTN alignment) { return (value + alignment - 1) & ~(alignment - 1); }

bool TakeExpansion(WALK& walk, UINT64 size) {
  if (size > kCapsuleMaxExpansion - walk.Expanded) return false;
  walk.Expanded += size;
  return true;
}

bool ReadSection(Bytes run, SECTION_VIEW* section) {
  ByteReader reader(run);
  const auto header = reader.Read<EFI_COMMON_SECTION_HEADER>();
  UINT64 size = FfsSize24(header.Size);
  UINTN headerSize = sizeof(EFI_COMMON_SECTION_HEADER);
  if (IsSectionHeader2(&header)) {
    size = reader.Read<UINT32>();
    headerSize = sizeof(EFI_COMMON_SECTION_HEADER2);
  }
  if (!reader.Ok() || size < headerSize || size > run.size()) return false;
  section->Type = header.Type;
  section->Whole = run.first(size);
  section->Body = section->Whole.subspan(headerSize);
  return true;
}

bool ReadFile(Bytes rest, FILE_VIEW* file) {
  ByteReader reader(rest);
  const auto header = reader.Read<EFI_FFS_FILE_HEADER>();
  UINT64 size = FfsSize24(header.Size);
  UINTN headerSize = sizeof(EFI_FFS_FILE_HEADER);
  if (IsFfsFile2(&header)) {
    size = reader.Read<UINT64>();
    headerSize = sizeof(EFI_FFS_FILE_HEADER2);
  }
  if (!reader.Ok() || size < headerSize || size > rest.size()) return false;
  file->Name = header.Name;
  file->Type = header.Type;
  file->Whole = rest.first(size);
  file->Body = file->Whole.subspan(headerSize);
  return true;
}

// EFI_NOT_FOUND when no volume signature is at the start, EFI_VOLUME_CORRUPTED when its
// lengths do not hold together.
EFI_STATUS ReadVolume(Bytes at, VOLUME_VIEW* volume) {
  ByteReader reader(at);
  reader.Skip(offsetof(EFI_FIRMWARE_VOLUME_HEADER, FvLength));
  const auto fvLength = reader.Read<UINT64>();
  const auto signature = reader.Read<UINT32>();
  reader.Skip(sizeof(EFI_FVB_ATTRIBUTES_2));
  const auto headerLength = reader.Read<UINT16>();
  reader.Skip(sizeof(UINT16));
  const auto extHeaderOffset = reader.Read<UINT16>();
  if (!reader.Ok() || signature != EFI_FVH_SIGNATURE) return EFI_NOT_FOUND;
  if (headerLength < sizeof(EFI_FIRMWARE_VOLUME_HEADER) || fvLength < headerLength || fvLength > at.size()) {
    return EFI_VOLUME_CORRUPTED;
  }
  const Bytes whole = at.first(fvLength);
  UINTN firstFile = headerLength;
  if (extHeaderOffset != 0) {
    ByteReader ext = ByteReader(whole).At(extHeaderOffset);
    ext.Skip(offsetof(EFI_FIRMWARE_VOLUME_EXT_HEADER, ExtHeaderSize));
    const auto extHeaderSize = ext.Read<UINT32>();
    if (!ext.Ok() || extHeaderOffset < headerLength || extHeaderSize < sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER) ||
        extHeaderSize > whole.size() - extHeaderOffset) {
      return EFI_VOLUME_CORRUPTED;
    }
    firstFile = AlignUp(extHeaderOffset + extHeaderSize, kFileAlignment);
  }
  volume->Whole = whole;
  volume->FirstFile = firstFile;
  return EFI_SUCCESS;
}

bool IsListedExtraction(const EFI_GUID& guid) {
  return std::ranges::find(BuildSettings::kCapsuleExtractionGuids, guid) !=
         std::end(BuildSettings::kCapsuleExtractionGuids);
}

EFI_STATUS FindFileInImage(Bytes image, const EFI_GUID& name, WALK& walk, Bytes* found);
EFI_STATUS FindSectionInRun(Bytes run, EFI_SECTION_TYPE type, WALK& walk, Bytes* found);

// Expands a compression section into *output: the body as it is, through the platform's
// standard decompressor, or (any other type) an LZMA stream.
EFI_STATUS ExpandCompression(const SECTION_VIEW& section, WALK& walk, Bytes* output) {
  EFI_DECOMPRESS_PROTOCOL* decompress = nullptr;
  EFI_STATUS status =
      gBS->LocateProtocol(&EFI_DECOMPRESS_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&decompress));
  if (EFI_ERROR(status)) return status;

  ByteReader reader(section.Body);
  reader.Skip(sizeof(UINT32));  // UncompressedLength: the decoders report the real size
  const auto compressionType = reader.Read<UINT8>();
  const Bytes data = reader.Rest();
  if (!reader.Ok()) return EFI_VOLUME_CORRUPTED;

  if (compressionType == EFI_NOT_COMPRESSED) {
    *output = data;
    return EFI_SUCCESS;
  }
  if (compressionType == EFI_STANDARD_COMPRESSION) {
    if (data.size() > UINT32_MAX) return EFI_VOLUME_CORRUPTED;
    const UINT32 dataSize = static_cast<UINT32>(data.size());
    UINT32 destinationSize = 0;
    UINT32 scratchSize = 0;
    status = decompress->GetInfo(decompress, data.data(), dataSize, &destinationSize, &scratchSize);
    if (EFI_ERROR(status)) return status;
    if (scratchSize > kMaxScratchSize || !TakeExpansion(walk, destinationSize)) return EFI_OUT_OF_RESOURCES;
    void* destination = nullptr;
    void* scratch = nullptr;
    status = gBS->AllocatePool(EfiBootServicesData, std::max<UINT32>(destinationSize, 1), &destination);
    if (EFI_ERROR(status)) return status;
    status = gBS->AllocatePool(EfiBootServicesData, std::max<UINT32>(scratchSize, 1), &scratch);
    if (!EFI_ERROR(status)) {
      status =
          decompress->Decompress(decompress, data.data(), dataSize, destination, destinationSize, scratch, scratchSize);
      gBS->FreePool(scratch);
    }
    if (EFI_ERROR(status)) {
      gBS->FreePool(destination);
      return status;
    }
    *output = Bytes(static_cast<const UINT8*>(destination), destinationSize);
    return EFI_SUCCESS;
  }

  // LZMA: 5 property bytes and the 64-bit expanded size, then at least a few bytes of stream.
  ByteReader lzma(data);
  lzma.Skip(kLzmaPropertiesSize);
  const auto expandedSize = lzma.Read<UINT64>();
  if (!lzma.Ok() || data.size() <= kLzmaHeaderSize || expandedSize > UINT32_MAX) return EFI_INVALID_PARAMETER;
  // The driver carries no LZMA decoder of its own: such content is reached through the
  // platform's extraction protocol for GUID-defined sections.
  return EFI_UNSUPPORTED;
}

// Extracts a GUID-defined section through the protocol that its definition GUID names, when
// that GUID is one the build allows. EFI_NOT_FOUND means the section is passed over.
EFI_STATUS ExtractGuided(const SECTION_VIEW& section, WALK& walk, Bytes* output) {
  ByteReader reader(section.Body);
  const auto definition = reader.Read<EFI_GUID>();
  const auto dataOffset = reader.Read<UINT16>();
  reader.Skip(sizeof(UINT16));  // Attributes: the extraction protocol reads them itself
  const UINTN headerSize = section.Whole.size() - section.Body.size() + reader.Offset();
  if (!reader.Ok() || dataOffset < headerSize || dataOffset > section.Whole.size()) return EFI_VOLUME_CORRUPTED;
  if (!IsListedExtraction(definition)) return EFI_NOT_FOUND;

  EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL* extraction = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&definition, nullptr, reinterpret_cast<void**>(&extraction)))) {
    return EFI_NOT_FOUND;
  }
  void* buffer = nullptr;
  UINTN size = 0;
  UINT32 authentication = 0;
  if (EFI_ERROR(extraction->ExtractSection(extraction, section.Whole.data(), &buffer, &size, &authentication))) {
    return EFI_NOT_FOUND;
  }
  EFI_STATUS status = EFI_SUCCESS;
  if ((authentication & EFI_AUTH_STATUS_TEST_FAILED) != 0) {
    status = EFI_SECURITY_VIOLATION;
  } else if (buffer == nullptr || !TakeExpansion(walk, size)) {
    status = EFI_OUT_OF_RESOURCES;
  }
  if (EFI_ERROR(status)) {
    if (buffer != nullptr) gBS->FreePool(buffer);
    return status;
  }
  *output = Bytes(static_cast<const UINT8*>(buffer), size);
  return EFI_SUCCESS;
}

EFI_STATUS SearchExpanded(Bytes expanded, EFI_SECTION_TYPE type, WALK& walk, Bytes* found) {
  ++walk.Depth;
  const EFI_STATUS status = FindSectionInRun(expanded, type, walk, found);
  --walk.Depth;
  return status;
}

EFI_STATUS FindSectionInRun(Bytes run, EFI_SECTION_TYPE type, WALK& walk, Bytes* found) {
  if (walk.Depth > kCapsuleMaxDepth) return EFI_UNSUPPORTED;
  UINTN offset = 0;
  while (run.size() - offset >= sizeof(EFI_COMMON_SECTION_HEADER)) {
    const Bytes rest = run.subspan(offset);
    if (ByteReader(rest).Read<UINT32>() == kErasedWord) break;
    SECTION_VIEW section;
    if (!ReadSection(rest, &section)) return EFI_VOLUME_CORRUPTED;
    if (section.Type == type) {
      *found = section.Whole;
      return EFI_SUCCESS;
    }
    Bytes expanded;
    if (section.Type == EFI_SECTION_GUID_DEFINED) {
      const EFI_STATUS status = ExtractGuided(section, walk, &expanded);
      if (status == EFI_SUCCESS) return SearchExpanded(expanded, type, walk, found);
      if (status != EFI_NOT_FOUND) return status;
    } else if (section.Type == EFI_SECTION_COMPRESSION) {
      if (ExpandCompression(section, walk, &expanded) == EFI_SUCCESS &&
          SearchExpanded(expanded, type, walk, found) == EFI_SUCCESS) {
        return EFI_SUCCESS;
      }
    }
    offset += std::min(AlignUp(section.Whole.size(), kSectionAlignment), rest.size());
  }
  return EFI_NOT_FOUND;
}

// Looks for the file in the volume that a firmware-volume-image file carries.
EFI_STATUS FindFileInNested(const FILE_VIEW& file, const EFI_GUID& name, WALK& walk, Bytes* found) {
  Bytes image;
  EFI_STATUS status = FindSectionInRun(file.Body, EFI_SECTION_FIRMWARE_VOLUME_IMAGE, walk, &image);
  if (EFI_ERROR(status)) return status;
  SECTION_VIEW section;
  ReadSection(image, &section);
  ++walk.Depth;
  status = FindFileInImage(section.Body, name, walk, found);
  --walk.Depth;
  return status;
}

EFI_STATUS FindFileInVolume(const VOLUME_VIEW& volume, const EFI_GUID& name, WALK& walk, Bytes* found) {
  EFI_STATUS last = EFI_NOT_FOUND;
  UINTN offset = volume.FirstFile;
  while (offset < volume.Whole.size()) {
    const Bytes rest = volume.Whole.subspan(offset);
    if (rest.size() < sizeof(EFI_FFS_FILE_HEADER) || rest[kFileStateOffset] == kErasedState) break;
    FILE_VIEW file;
    if (!ReadFile(rest, &file)) return EFI_VOLUME_CORRUPTED;
    if (file.Name == name) {
      *found = file.Whole;
      return EFI_SUCCESS;
    }
    if (file.Type == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE) {
      const EFI_STATUS status = FindFileInNested(file, name, walk, found);
      if (status == EFI_SUCCESS) return status;
      if (status != EFI_NOT_FOUND) last = status;
    }
    offset += AlignUp(file.Whole.size(), kFileAlignment);
  }
  return last;
}

EFI_STATUS FindFileInImage(Bytes image, const EFI_GUID& name, WALK& walk, Bytes* found) {
  if (walk.Depth > kCapsuleMaxDepth) return EFI_UNSUPPORTED;
  EFI_STATUS last = EFI_NOT_FOUND;
  UINTN offset = 0;
  while (offset < image.size()) {
    VOLUME_VIEW volume;
    const EFI_STATUS read = ReadVolume(image.subspan(offset), &volume);
    if (read != EFI_SUCCESS) {
      if (read != EFI_NOT_FOUND) last = read;
      offset += std::min(kVolumeScanStep, image.size() - offset);
      continue;
    }
    const EFI_STATUS status = FindFileInVolume(volume, name, walk, found);
    if (status == EFI_SUCCESS) return status;
    if (status != EFI_NOT_FOUND) last = status;
    offset += volume.Whole.size();
  }
  return last;
}

Bytes Span(const void* buffer, UINTN size) { return Bytes(static_cast<const UINT8*>(buffer), size); }

}  // namespace

EFI_STATUS CapsuleFindFfsFile(const void* Buffer, UINTN Size, const EFI_GUID* FileGuid,
                              const EFI_FFS_FILE_HEADER** File) {
  if (Buffer == nullptr || FileGuid == nullptr || File == nullptr) return EFI_INVALID_PARAMETER;
  WALK walk;
  Bytes found;
  const EFI_STATUS status = FindFileInImage(Span(Buffer, Size), *FileGuid, walk, &found);
  if (status == EFI_SUCCESS) *File = reinterpret_cast<const EFI_FFS_FILE_HEADER*>(found.data());
  return status;
}

EFI_STATUS CapsuleFindSection(const void* Buffer, UINTN Size, const EFI_GUID* FileGuid, EFI_SECTION_TYPE Type,
                              const void** Section, UINTN* SectionSize) {
  if (Buffer == nullptr || Section == nullptr || SectionSize == nullptr) return EFI_INVALID_PARAMETER;
  WALK walk;
  Bytes run = Span(Buffer, Size);
  if (FileGuid != nullptr) {
    Bytes fileBytes;
    const EFI_STATUS status = FindFileInImage(run, *FileGuid, walk, &fileBytes);
    if (EFI_ERROR(status)) return status;
    FILE_VIEW file;
    ReadFile(fileBytes, &file);
    if (file.Type == EFI_FV_FILETYPE_RAW || file.Type == EFI_FV_FILETYPE_FFS_PAD) return EFI_NOT_FOUND;
    run = file.Body;
  }
  Bytes found;
  const EFI_STATUS status = FindSectionInRun(run, Type, walk, &found);
  if (status == EFI_SUCCESS) {
    *Section = found.data();
    *SectionSize = found.size();
  }
  return status;
}

EFI_STATUS CapsuleDecompressSection(const void* Section, UINTN Size, EFI_SECTION_TYPE Type, const void** Found,
                                    UINTN* FoundSize) {
  if (Section == nullptr || Found == nullptr || FoundSize == nullptr) return EFI_INVALID_PARAMETER;
  SECTION_VIEW section;
  if (!ReadSection(Span(Section, Size), &section) || section.Type != EFI_SECTION_COMPRESSION) {
    return EFI_INVALID_PARAMETER;
  }
  WALK walk;
  Bytes expanded;
  EFI_STATUS status = ExpandCompression(section, walk, &expanded);
  if (EFI_ERROR(status)) return status;
  Bytes found;
  status = SearchExpanded(expanded, Type, walk, &found);
  if (status == EFI_SUCCESS) {
    *Found = found.data();
    *FoundSize = found.size();
  }
  return status;
}
