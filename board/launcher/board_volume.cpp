#include "board/launcher/board_volume.h"

#include "runtime/efi_globals.h"
#include "uefi/pi/dxe_services.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/firmware_volume2.h"

namespace {

struct VolumeImage {
  void* Base = nullptr;
  UINT64 Size = 0;
};

bool LooksLikeVolume(const EFI_FIRMWARE_VOLUME_HEADER& header, UINT64 mediaBytes) {
  return header.Signature == EFI_FVH_SIGNATURE && header.FileSystemGuid == EFI_FIRMWARE_FILE_SYSTEM2_GUID &&
         header.FvLength >= sizeof(header) && header.FvLength <= mediaBytes;
}

// Reads the volume at the start of a whole disk, when there is one.
VolumeImage ReadVolumeFrom(EFI_BLOCK_IO_PROTOCOL* disk) {
  const EFI_BLOCK_IO_MEDIA* media = disk->Media;
  if (!media->MediaPresent || media->LogicalPartition || media->BlockSize < sizeof(EFI_FIRMWARE_VOLUME_HEADER))
    return {};
  const UINT64 mediaBytes = (media->LastBlock + 1) * media->BlockSize;
  EFI_FIRMWARE_VOLUME_HEADER header{};
  void* first = nullptr;
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, media->BlockSize, &first))) return {};
  const bool read = !EFI_ERROR(disk->ReadBlocks(disk, media->MediaId, 0, media->BlockSize, first));
  if (read) __builtin_memcpy(&header, first, sizeof(header));
  gBS->FreePool(first);
  if (!read || !LooksLikeVolume(header, mediaBytes)) return {};

  const UINT64 bytes = (header.FvLength + media->BlockSize - 1) / media->BlockSize * media->BlockSize;
  EFI_PHYSICAL_ADDRESS address = 0;
  if (EFI_ERROR(gBS->AllocatePages(AllocateAnyPages, EfiBootServicesData, (bytes + 4095) / 4096, &address))) return {};
  void* base = reinterpret_cast<void*>(address);
  if (EFI_ERROR(disk->ReadBlocks(disk, media->MediaId, 0, bytes, base))) {
    gBS->FreePages(address, (bytes + 4095) / 4096);
    return {};
  }
  return {base, header.FvLength};
}

VolumeImage FindBoardVolume() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_BLOCK_IO_PROTOCOL_GUID, nullptr, &count, &handles))) return {};
  VolumeImage found;
  for (UINTN i = 0; i < count && !found.Base; ++i) {
    void* disk = nullptr;
    if (!EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_BLOCK_IO_PROTOCOL_GUID, &disk)))
      found = ReadVolumeFrom(static_cast<EFI_BLOCK_IO_PROTOCOL*>(disk));
  }
  gBS->FreePool(handles);
  return found;
}

EFI_DXE_SERVICES* FindDxeServices() {
  for (UINTN i = 0; i < gST->NumberOfTableEntries; ++i)
    if (gST->ConfigurationTable[i].VendorGuid == DXE_SERVICES_TABLE_GUID)
      return static_cast<EFI_DXE_SERVICES*>(gST->ConfigurationTable[i].VendorTable);
  return nullptr;
}

EFI_STATUS DispatchVolume(const VolumeImage& volume) {
  EFI_DXE_SERVICES* dxe = FindDxeServices();
  if (!dxe) return EFI_UNSUPPORTED;
  EFI_HANDLE volumeHandle = nullptr;
  EFI_STATUS status = dxe->ProcessFirmwareVolume(volume.Base, volume.Size, &volumeHandle);
  if (EFI_ERROR(status)) return status;
  return dxe->Dispatch();
}

}  // namespace

void ConnectAllControllers() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &handles))) return;
  for (UINTN i = 0; i < count; ++i) gBS->ConnectController(handles[i], nullptr, nullptr, TRUE);
  gBS->FreePool(handles);
}

EFI_STATUS DispatchBoardVolume(UINT64* size) {
  const VolumeImage volume = FindBoardVolume();
  *size = volume.Size;
  if (!volume.Base) return EFI_NOT_FOUND;
  return DispatchVolume(volume);
}
