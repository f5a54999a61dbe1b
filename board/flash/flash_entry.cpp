// The flash service's driver. Every firmware image carries one, so that the image's own code
// judges and writes it: started from the flash part at boot, it describes the running image;
// started from a capsule in memory (no device), it describes the image it accepts.
#include "board/flash/flash_service.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/protocol/loaded_image.h"

EFI_STATUS ImageEntry(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE*) {
  void* interface = nullptr;
  const bool loaded =
      !EFI_ERROR(gBS->HandleProtocol(imageHandle, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &interface)) && interface;
  const bool fromMemory = !loaded || static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(interface)->DeviceHandle == nullptr;
  return InstallBoardFlashService(fromMemory);
}
