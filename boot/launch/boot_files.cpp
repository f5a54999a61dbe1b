#include "boot/launch/boot_launch.h"
#include "core/support/device_path.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/simple_file_system.h"

namespace {

// The file system handle that NextFileSystemFilePath used last.
EFI_HANDLE gLastFileSystem = nullptr;

EFI_DEVICE_PATH_PROTOCOL* FirmwareFilePath(EFI_HANDLE volume, const EFI_GUID* fileGuid) {
  void* path = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(volume, &EFI_DEVICE_PATH_PROTOCOL_GUID, &path))) return nullptr;
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node{};
  node.Header.Type = DevicePathType::Media;
  node.Header.SubType = MediaSubType::PiwgFirmwareFile;
  SetDevicePathNodeLength(&node.Header, sizeof(node));
  node.FvFileName = *fileGuid;
  return DevicePathAppendNode(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path), &node.Header);
}

}  // namespace

EFI_DEVICE_PATH_PROTOCOL* NextFileSystemFilePath(const CHAR16* path) {
  EFI_HANDLE* handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, nullptr, &count, &handles)))
    return nullptr;
  UINTN next = 0;
  for (UINTN i = 0; i < count && gLastFileSystem; ++i) {
    if (handles[i] == gLastFileSystem) next = i + 1;
  }
  EFI_DEVICE_PATH_PROTOCOL* file = nullptr;
  if (next < count) {
    gLastFileSystem = handles[next];
    file = FileDevicePathBuild(handles[next], path);
  } else {
    gLastFileSystem = nullptr;
  }
  gBS->FreePool(handles);
  return file;
}

EFI_STATUS BootFilePath(const CHAR16* path) {
  EFI_STATUS status = EFI_UNSUPPORTED;
  while (EFI_DEVICE_PATH_PROTOCOL* file = NextFileSystemFilePath(path)) {
    status = BootOptionLaunch(file, nullptr, 0, FALSE);
    FreePool(file);
    if (!EFI_ERROR(status)) break;
  }
  return status;
}

EFI_STATUS BootFvFile(const EFI_GUID* fileGuid) {
  EFI_HANDLE* handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, nullptr, &count, &handles)))
    return EFI_UNSUPPORTED;
  EFI_STATUS status = EFI_UNSUPPORTED;
  for (UINTN i = 0; i < count; ++i) {
    const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> file(FirmwareFilePath(handles[i], fileGuid));
    if (!file) continue;
    status = BootOptionLaunch(file.Get(), nullptr, 0, FALSE);
    if (!EFI_ERROR(status)) break;
  }
  gBS->FreePool(handles);
  return status;
}
