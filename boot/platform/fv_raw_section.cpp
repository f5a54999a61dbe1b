#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/firmware_volume2.h"

EFI_STATUS ReadFvRawSection(const EFI_GUID* file, void** buffer, UINTN* size, UINTN handleCount, EFI_HANDLE* handles) {
  const PoolPtr<EFI_HANDLE> handleBuffer(handles);
  *buffer = nullptr;
  *size = 0;
  for (UINTN i = 0; i < handleCount; ++i) {
    void* interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &interface))) continue;
    auto* volume = static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(interface);
    UINT32 authentication = 0;
    const EFI_STATUS status = volume->ReadSection(volume, file, EFI_SECTION_RAW, 0, buffer, size, &authentication);
    if (status == EFI_SUCCESS || status == EFI_BUFFER_TOO_SMALL) return status;
    *buffer = nullptr;
    *size = 0;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS ReadFvRawSectionFromAnyVolume(const EFI_GUID* file, void** buffer, UINTN* size) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, nullptr, &count, &handles))) {
    *buffer = nullptr;
    *size = 0;
    return EFI_NOT_FOUND;
  }
  return ReadFvRawSection(file, buffer, size, count, handles);
}
