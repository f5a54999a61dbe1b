#include "update/unzip/unzip.h"

#include <zlib.h>

#include <cstring>

#include "runtime/bytes.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/protocol/simple_file_system.h"

namespace {

constexpr UINT32 kLocalHeaderSignature = 0x04034B50;  // "PK\3\4"
constexpr UINT16 kFlagEncrypted = 0x0001;
constexpr UINT16 kFlagDataDescriptor = 0x0008;  // sizes and CRC-32 after the data: not supported
constexpr UINT16 kMethodDeflate = 8;
constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib wrapper
constexpr CHAR16 kCapsuleSuffix[] = u".CAP";
constexpr UINTN kCapsuleSuffixLength = 4;

// The local file header's fields, read before any of them is used.
struct LOCAL_HEADER {
  UINT32 Signature;
  UINT16 Flags;
  UINT16 Method;
  UINT32 Crc32;
  UINT32 UncompressedSize;
  Bytes Name;
  Bytes Data;
};

bool ReadLocalHeader(Bytes archive, LOCAL_HEADER* header) {
  ByteReader reader(archive);
  header->Signature = reader.Read<UINT32>();
  reader.Skip(sizeof(UINT16));  // version needed to extract
  header->Flags = reader.Read<UINT16>();
  header->Method = reader.Read<UINT16>();
  reader.Skip(sizeof(UINT32));  // modification time and date
  header->Crc32 = reader.Read<UINT32>();
  const auto compressedSize = reader.Read<UINT32>();
  header->UncompressedSize = reader.Read<UINT32>();
  const auto nameLength = reader.Read<UINT16>();
  const auto extraLength = reader.Read<UINT16>();
  header->Name = reader.ReadBytes(nameLength);
  reader.Skip(extraLength);
  header->Data = reader.ReadBytes(compressedSize);
  return reader.Ok();
}

bool IsPrintableName(Bytes name) {
  if (name.empty() || name.size() > kUnzipMaxNameLength) return false;
  for (const UINT8 c : name) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool IsAcceptable(const LOCAL_HEADER& header) {
  return header.Signature == kLocalHeaderSignature && (header.Flags & (kFlagEncrypted | kFlagDataDescriptor)) == 0 &&
         header.Method == kMethodDeflate && header.UncompressedSize != 0 &&
         header.UncompressedSize <= kUnzipMaxImageSize && IsPrintableName(header.Name);
}

voidpf PoolAlloc(voidpf, uInt items, uInt size) {
  const UINT64 bytes = static_cast<UINT64>(items) * size;
  void* buffer = nullptr;
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, bytes, &buffer))) return Z_NULL;
  return buffer;
}

void PoolFree(voidpf, voidpf address) { gBS->FreePool(address); }

CHAR16 ToUpper(CHAR16 c) { return (c >= u'a' && c <= u'z') ? static_cast<CHAR16>(c - u'a' + u'A') : c; }

bool IsPathCharacter(CHAR16 c) {
  constexpr CHAR16 kRefused[] = u"\\/:*?\"<>|";
  for (const CHAR16 r : kRefused) {
    if (r != 0 && c == r) return true;
  }
  return c < 0x20 || c == 0x7F;
}

// A stick's storage attached directly to a root bridge: ACPI, then PCI, then USB.
bool IsRootPortUsb(EFI_HANDLE handle) {
  EFI_DEVICE_PATH_PROTOCOL* node = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, reinterpret_cast<void**>(&node)))) {
    return false;
  }
  constexpr struct {
    UINT8 Type;
    UINT8 SubType;
  } kExpected[] = {{DevicePathType::Acpi, 0x01},
                   {DevicePathType::Hardware, HardwareSubType::Pci},
                   {DevicePathType::Messaging, MessagingSubType::Usb}};
  for (const auto& expected : kExpected) {
    const UINT16 length = static_cast<UINT16>(node->Length[0] | (node->Length[1] << 8));
    if (node->Type != expected.Type || node->SubType != expected.SubType || length < sizeof(*node)) return false;
    node = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<UINT8*>(node) + length);
  }
  return true;
}

// Replaces the file: a shorter image must not keep the old file's tail.
EFI_STATUS WriteToVolume(EFI_HANDLE handle, const CHAR16* path, std::span<const UINT8> image) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fileSystem = nullptr;
  EFI_STATUS status =
      gBS->HandleProtocol(handle, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, reinterpret_cast<void**>(&fileSystem));
  if (EFI_ERROR(status)) return status;
  EFI_FILE_PROTOCOL* root = nullptr;
  status = fileSystem->OpenVolume(fileSystem, &root);
  if (EFI_ERROR(status)) return status;

  EFI_FILE_PROTOCOL* file = nullptr;
  if (!EFI_ERROR(root->Open(root, &file, path, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0))) {
    status = file->Delete(file);
    if (status != EFI_SUCCESS) {
      root->Close(root);
      return EFI_ERROR(status) ? status : EFI_ACCESS_DENIED;
    }
  }
  status = root->Open(root, &file, path, EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0);
  if (!EFI_ERROR(status)) {
    UINTN size = image.size();
    status = file->Write(file, &size, image.data());
    if (!EFI_ERROR(status) && size != image.size()) status = EFI_VOLUME_FULL;
    const EFI_STATUS closed = file->Close(file);
    if (!EFI_ERROR(status)) status = closed;
  }
  root->Close(root);
  return status;
}

}  // namespace

EFI_STATUS puff(UINT8* Destination, UINTN* DestinationLength, const UINT8* Source, UINTN* SourceLength) {
  if (*DestinationLength > UINT32_MAX || *SourceLength > UINT32_MAX) return EFI_INVALID_PARAMETER;
  z_stream stream{};
  stream.zalloc = PoolAlloc;
  stream.zfree = PoolFree;
  stream.next_in = const_cast<Bytef*>(Source);
  stream.avail_in = static_cast<uInt>(*SourceLength);
  stream.next_out = Destination;
  stream.avail_out = static_cast<uInt>(*DestinationLength);
  if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK) return EFI_OUT_OF_RESOURCES;
  const int result = inflate(&stream, Z_FINISH);
  const UINTN produced = stream.total_out;
  const UINTN consumed = stream.total_in;
  const bool outputFull = stream.avail_out == 0;
  inflateEnd(&stream);

  switch (result) {
    case Z_STREAM_END:
      *DestinationLength = produced;
      *SourceLength = consumed;
      return EFI_SUCCESS;
    case Z_OK:
    case Z_BUF_ERROR: return outputFull ? EFI_BUFFER_TOO_SMALL : EFI_END_OF_FILE;
    case Z_MEM_ERROR: return EFI_OUT_OF_RESOURCES;
    default: *DestinationLength = produced; return EFI_VOLUME_CORRUPTED;
  }
}

EFI_STATUS UnzipFirstMember(std::span<const UINT8> Archive, UNZIPPED_MEMBER* Member) {
  DebugPrint(DebugLevel::Info, "Unzip ROM \n");
  LOCAL_HEADER header;
  if (!ReadLocalHeader(Archive, &header) || !IsAcceptable(header)) {
    DebugPrint(DebugLevel::Error, "Zip local header refused\n");
    return EFI_CRC_ERROR;
  }
  CHAR16 name[kUnzipMaxNameLength + 1] = {};
  for (UINTN i = 0; i < header.Name.size(); ++i) name[i] = header.Name[i];
  DebugPrint(DebugLevel::Info, " read Zip File C8outFileName = %s\n", name);

  void* output = nullptr;
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, header.UncompressedSize, &output))) return EFI_OUT_OF_RESOURCES;
  UINTN produced = header.UncompressedSize;
  UINTN consumed = header.Data.size();
  const EFI_STATUS status = puff(static_cast<UINT8*>(output), &produced, header.Data.data(), &consumed);
  UINT32 crc = 0;
  if (status == EFI_SUCCESS && produced == header.UncompressedSize) {
    gBS->CalculateCrc32(output, produced, &crc);
  }
  if (status != EFI_SUCCESS || produced != header.UncompressedSize || crc != header.Crc32) {
    DebugPrint(DebugLevel::Error, "Check CRC32 error: %x != %x (%r, %d of %d bytes)\n", header.Crc32, crc, status,
               static_cast<UINT32>(produced), header.UncompressedSize);
    gBS->FreePool(output);
    return EFI_CRC_ERROR;
  }
  DebugPrint(DebugLevel::Info, "Check CRC32 ok!!\n");

  Member->Data = static_cast<UINT8*>(output);
  Member->Size = produced;
  static_assert(sizeof(Member->Name) == sizeof(name));
  std::memcpy(Member->Name, name, sizeof(name));
  return EFI_SUCCESS;
}

bool IsPlainCapsuleName(const CHAR16* Name) {
  UINTN length = 0;
  for (; Name[length] != 0; ++length) {
    if (length == kUnzipMaxNameLength || IsPathCharacter(Name[length])) return false;
  }
  if (length <= kCapsuleSuffixLength) return false;
  for (UINTN i = 0; i < kCapsuleSuffixLength; ++i) {
    if (ToUpper(Name[length - kCapsuleSuffixLength + i]) != kCapsuleSuffix[i]) return false;
  }
  return true;
}

EFI_STATUS CopyFileToUSB(const CHAR16* FileName, std::span<const UINT8> Image) {
  DebugPrint(DebugLevel::Info, "CopyFileToUSB %s\n", FileName);
  if (!IsPlainCapsuleName(FileName)) {
    DebugPrint(DebugLevel::Error, "CopyFileToUSB: refused name\n");
    return EFI_INVALID_PARAMETER;
  }
  CHAR16 path[kUnzipMaxNameLength + 2] = {u'\\'};
  for (UINTN i = 0; FileName[i] != 0; ++i) path[i + 1] = FileName[i];

  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status =
      gBS->LocateHandleBuffer(ByProtocol, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, nullptr, &count, &handles);
  if (EFI_ERROR(status)) return status;
  status = EFI_NOT_FOUND;
  for (UINTN i = 0; i < count; ++i) {
    if (!IsRootPortUsb(handles[i])) continue;
    status = WriteToVolume(handles[i], path, Image);
    DebugPrint(DebugLevel::Info, "CopyFileToUSB volume %d: %r\n", static_cast<UINT32>(i), status);
  }
  gBS->FreePool(handles);
  return status;
}
