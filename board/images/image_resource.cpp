#include "board/images/image_resource.h"

#include "board/images/image_pack.h"
#include "core/support/pool.h"
#include "gui/toolkit/image_resource.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/firmware_volume2.h"

namespace {

// A setup session uses one image file; a few more leave room for other callers.
constexpr UINTN kMaxOpenFiles = 4;

struct OPEN_IMAGE_FILE {
  EFI_GUID File;
  PoolPtr<UINT8> Data;
  UINTN Size;
  std::optional<ImagePack> Pack;
};

OPEN_IMAGE_FILE gOpenFiles[kMaxOpenFiles];
IMAGE_RESOURCE_PROTOCOL gImageResource;

OPEN_IMAGE_FILE* FindOpen(const EFI_GUID& file) {
  for (OPEN_IMAGE_FILE& open : gOpenFiles) {
    if (open.Pack && open.File == file) return &open;
  }
  return nullptr;
}

// The raw section of the file from the first volume that has it.
EFI_STATUS ReadRawSection(const EFI_GUID& file, PoolPtr<UINT8>* data, UINTN* size) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status =
      gBS->LocateHandleBuffer(ByProtocol, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, nullptr, &count, &handles);
  if (EFI_ERROR(status)) return status;
  PoolPtr<EFI_HANDLE> owned(handles);
  status = EFI_NOT_FOUND;
  for (UINTN index = 0; index < count && EFI_ERROR(status); ++index) {
    void* interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[index], &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &interface))) continue;
    auto* volume = static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(interface);
    void* buffer = nullptr;
    UINT32 authentication = 0;
    status = volume->ReadSection(volume, &file, EFI_SECTION_RAW, 0, &buffer, size, &authentication);
    if (!EFI_ERROR(status)) data->Reset(static_cast<UINT8*>(buffer));
  }
  return status;
}

EFI_STATUS Open(const EFI_GUID& file, OPEN_IMAGE_FILE** result) {
  *result = FindOpen(file);
  if (*result) return EFI_SUCCESS;
  OPEN_IMAGE_FILE* slot = nullptr;
  for (OPEN_IMAGE_FILE& open : gOpenFiles) {
    if (!open.Pack) slot = &open;
  }
  if (!slot) return EFI_OUT_OF_RESOURCES;
  PoolPtr<UINT8> data;
  UINTN size = 0;
  const EFI_STATUS status = ReadRawSection(file, &data, &size);
  if (EFI_ERROR(status)) return status;
  std::optional<ImagePack> pack = ImagePack::Parse(Bytes(data.Get(), size));
  if (!pack) {
    DebugPrint(DebugLevel::Error, "board: image file %g is not an image pack\n", &file);
    return EFI_VOLUME_CORRUPTED;
  }
  slot->File = file;
  slot->Data = std::move(data);
  slot->Size = size;
  slot->Pack = pack;
  *result = slot;
  return EFI_SUCCESS;
}

EFI_STATUS Serve(const EFI_GUID* file, UINT16 id, void** data, UINTN* size) {
  OPEN_IMAGE_FILE* open = nullptr;
  const EFI_STATUS status = Open(*file, &open);
  if (EFI_ERROR(status)) return status;
  const Bytes image = open->Pack->Find(id);
  if (image.empty()) return EFI_NOT_FOUND;
  *data = const_cast<UINT8*>(image.data());
  *size = image.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BeginSession(const EFI_GUID* file) {
  if (!file) return EFI_INVALID_PARAMETER;
  OPEN_IMAGE_FILE* open = nullptr;
  return Open(*file, &open);
}

EFI_STATUS EFIAPI EndSession(const EFI_GUID* file) {
  if (!file) return EFI_INVALID_PARAMETER;
  OPEN_IMAGE_FILE* open = FindOpen(*file);
  if (!open) return EFI_NOT_STARTED;
  open->Pack.reset();
  open->Data.Reset();
  open->Size = 0;
  return EFI_SUCCESS;
}

bool ValidRequest(const EFI_GUID* file, UINT32 id, void** data, UINTN* size) {
  return file && data && size && id != 0 && id <= 0xFFFF;
}

EFI_STATUS EFIAPI GetImage(const EFI_GUID* file, UINT32 id, void** data, UINTN* size) {
  if (!ValidRequest(file, id, data, size)) return EFI_INVALID_PARAMETER;
  return Serve(file, static_cast<UINT16>(id), data, size);
}

// Picture `index` of the group of `group` pictures that begins at id - index: the caller names
// a picture of an animation by its place in the group, and the place must lie in the group.
EFI_STATUS EFIAPI GetIndexedImage(const EFI_GUID* file, UINT32 id, UINT32 group, INT32 index, void** data,
                                  UINTN* size) {
  if (!ValidRequest(file, id, data, size) || index < 0 || static_cast<UINT32>(index) >= group ||
      static_cast<UINT32>(index) >= id)
    return EFI_INVALID_PARAMETER;
  return Serve(file, static_cast<UINT16>(id), data, size);
}

}  // namespace

EFI_STATUS InstallImageResource() {
  gImageResource.BeginSession = BeginSession;
  gImageResource.GetImage = GetImage;
  gImageResource.EndSession = EndSession;
  gImageResource.GetIndexedImage = GetIndexedImage;
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status =
      gBS->InstallProtocolInterface(&handle, &IMAGE_RESOURCE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gImageResource);
  DebugPrint(DebugLevel::Info, "board: image resources: %r\n", status);
  return status;
}
