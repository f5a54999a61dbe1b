#include "boot/launch/boot_launch.h"

#include "boot/options/boot_options.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/post/post_status.h"
#include "core/support/device_path.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/protocol/simple_file_system.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT32 kBootCurrentAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void EFIAPI IgnoreEvent(EFI_EVENT, void*) {}

EFI_STATUS SignalReadyToBoot() {
  EFI_EVENT event = nullptr;
  const EFI_STATUS status =
      gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, IgnoreEvent, nullptr, &EFI_EVENT_READY_TO_BOOT_GUID, &event);
  if (EFI_ERROR(status)) return status;
  gBS->SignalEvent(event);
  gBS->CloseEvent(event);
  return EFI_SUCCESS;
}

const EFI_DEVICE_PATH_PROTOCOL* NextNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(node) +
                                                           DevicePathNodeLength(node));
}

bool IsHardDriveNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return node->Type == DevicePathType::Media && node->SubType == MediaSubType::HardDrive &&
         DevicePathNodeLength(node) >= sizeof(HARDDRIVE_DEVICE_PATH);
}

// The last node before the end; null for an empty or malformed path.
const EFI_DEVICE_PATH_PROTOCOL* LastNode(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const EFI_DEVICE_PATH_PROTOCOL* last = nullptr;
  for (const EFI_DEVICE_PATH_PROTOCOL* node = path; !IsDevicePathEnd(node); node = NextNode(node)) {
    if (DevicePathNodeLength(node) < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return nullptr;
    last = node;
  }
  return last;
}

bool SamePartition(const EFI_DEVICE_PATH_PROTOCOL* a, const EFI_DEVICE_PATH_PROTOCOL* b) {
  HARDDRIVE_DEVICE_PATH left;
  HARDDRIVE_DEVICE_PATH right;
  __builtin_memcpy(&left, a, sizeof(left));
  __builtin_memcpy(&right, b, sizeof(right));
  return left.PartitionNumber == right.PartitionNumber && left.SignatureType == right.SignatureType &&
         __builtin_memcmp(left.Signature, right.Signature, sizeof(left.Signature)) == 0;
}

// Loads with the boot policy set: the path names a boot selection, not a driver's request.
EFI_STATUS LoadBootImage(const EFI_DEVICE_PATH_PROTOCOL* devicePath, EFI_HANDLE* image) {
  auto* path = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(devicePath);
  return gBS->LoadImage(TRUE, gImageHandle, path, nullptr, 0, image);
}

// The file system that the whole path names; null when the path goes past one.
EFI_HANDLE FileSystemOfPath(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  auto* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(devicePath);
  EFI_HANDLE handle = nullptr;
  if (EFI_ERROR(gBS->LocateDevicePath(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, &remaining, &handle))) return nullptr;
  return IsDevicePathEnd(remaining) ? handle : nullptr;
}

// Some media answer only after a first read; its data is not used.
void WakeMedium(EFI_HANDLE handle) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(handle, &EFI_BLOCK_IO_PROTOCOL_GUID, &interface))) return;
  auto* blockIo = static_cast<EFI_BLOCK_IO_PROTOCOL*>(interface);
  void* block = PoolAlloc(blockIo->Media->BlockSize);
  if (block) blockIo->ReadBlocks(blockIo, blockIo->Media->MediaId, 0, blockIo->Media->BlockSize, block);
  FreePool(block);
}

EFI_STATUS LoadRemovableMediaFile(const EFI_DEVICE_PATH_PROTOCOL* devicePath, EFI_HANDLE* image) {
  const EFI_HANDLE fileSystem = FileSystemOfPath(devicePath);
  if (!fileSystem) return EFI_NOT_FOUND;
  EFI_DEVICE_PATH_PROTOCOL* file = FileDevicePathBuild(fileSystem, kRemovableMediaBootFile);
  if (!file) return EFI_OUT_OF_RESOURCES;
  WakeMedium(fileSystem);
  const EFI_STATUS status = LoadBootImage(file, image);
  FreePool(file);
  return status;
}

// The option's own file, else the removable-media file of the file system it names.
EFI_STATUS LoadOptionImage(const EFI_DEVICE_PATH_PROTOCOL* devicePath, EFI_HANDLE* image) {
  EFI_DEVICE_PATH_PROTOCOL* expanded = nullptr;
  if (IsHardDriveNode(devicePath)) {
    expanded = ExpandHardDrivePath(devicePath);
    if (!expanded) return EFI_NOT_FOUND;
    devicePath = expanded;
  }
  EFI_STATUS status = LoadBootImage(devicePath, image);
  if (EFI_ERROR(status)) status = LoadRemovableMediaFile(devicePath, image);
  FreePool(expanded);
  return status;
}

// The "end after the first boot" flow leaves the launch to the platform's hook.
EFI_STATUS HandOverLaunch() {
  HookInvoke(HOOK_BEFORE_EFI_BOOT, nullptr);
  SignalProtocolGuid(&BEFORE_BOOT_SIGNAL_GUID);
  void* interface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&BOOT_LAUNCH_HOOK_PROTOCOL_GUID, nullptr, &interface);
  status = EFI_ERROR(status) ? EFI_UNSUPPORTED : static_cast<BOOT_LAUNCH_HOOK_PROTOCOL*>(interface)->Launch();
  SignalProtocolGuid(&AFTER_BOOT_SIGNAL_GUID);
  return status;
}

EFI_STATUS StartBootImage(EFI_HANDLE image, void* loadOptions, UINT64 loadOptionsSize) {
  void* interface = nullptr;
  if (!EFI_ERROR(gBS->HandleProtocol(image, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &interface))) {
    auto* loaded = static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(interface);
    loaded->LoadOptions = loadOptions;
    loaded->LoadOptionsSize = static_cast<UINT32>(loadOptionsSize);
  }
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  HookInvoke(HOOK_BEFORE_EFI_BOOT, nullptr);
  SignalProtocolGuid(&BEFORE_BOOT_SIGNAL_GUID);
  const EFI_STATUS status = gBS->StartImage(image, nullptr, nullptr);
  HookInvoke(HOOK_AFTER_EFI_BOOT, nullptr);
  SignalProtocolGuid(&AFTER_BOOT_SIGNAL_GUID);
  return status;
}

EFI_STATUS LaunchWithBootCurrent(const BOOT_OPTION& option) {
  const UINT16 number = option.OptionNumber;
  gRT->SetVariable(kBootCurrentName, &EFI_GLOBAL_VARIABLE_GUID, kBootCurrentAttributes, sizeof(number), &number);
  DebugPrint(DebugLevel::Info, "boot: Boot%04x\n", number);
  const EFI_STATUS status = BootOptionLaunch(option.FilePath, option.OptionalData, option.OptionalDataSize, TRUE);
  gRT->SetVariable(kBootCurrentName, &EFI_GLOBAL_VARIABLE_GUID, kBootCurrentAttributes, 0, nullptr);
  return status;
}

}  // namespace

EFI_STATUS BootOptionLaunch(const EFI_DEVICE_PATH_PROTOCOL* devicePath, void* loadOptions, UINT64 loadOptionsSize,
                            BOOLEAN reportErrors) {
  const UINT64 savedStatus = gPostStatus;
  gPostStatus = POST_STATUS_BOOTING;
  EFI_STATUS status = SignalReadyToBoot();
  if (EFI_ERROR(status)) return status;
  if (gBootFlow == BootFlow::EndAfterFirstBoot) return HandOverLaunch();

  const EFI_TPL callerTpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  EFI_HANDLE image = nullptr;
  status = LoadOptionImage(devicePath, &image);
  if (EFI_ERROR(status)) {
    if (reportErrors) DebugPrint(DebugLevel::Warn, "boot: the image does not load: %r\n", status);
  } else {
    status = StartBootImage(image, loadOptions, loadOptionsSize);
    if (EFI_ERROR(status) && reportErrors) DebugPrint(DebugLevel::Warn, "boot: the image returned %r\n", status);
  }
  gPostStatus = savedStatus;
  if (callerTpl > TPL_APPLICATION) gBS->RaiseTPL(callerTpl);
  return status;
}

EFI_DEVICE_PATH_PROTOCOL* ExpandHardDrivePath(const EFI_DEVICE_PATH_PROTOCOL* shortPath) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_BLOCK_IO_PROTOCOL_GUID, nullptr, &count, &handles)))
    return nullptr;
  EFI_DEVICE_PATH_PROTOCOL* expanded = nullptr;
  for (UINTN i = 0; i < count && !expanded; ++i) {
    void* blockIo = nullptr;
    void* path = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_BLOCK_IO_PROTOCOL_GUID, &blockIo)) ||
        !static_cast<EFI_BLOCK_IO_PROTOCOL*>(blockIo)->Media->LogicalPartition ||
        EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_DEVICE_PATH_PROTOCOL_GUID, &path)))
      continue;
    const EFI_DEVICE_PATH_PROTOCOL* partition = LastNode(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path));
    if (partition && IsHardDriveNode(partition) && SamePartition(partition, shortPath))
      expanded = DevicePathAppend(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path), NextNode(shortPath));
  }
  gBS->FreePool(handles);
  return expanded;
}

bool BootOptionIsBootable(UINT16 optionNumber) {
  const BOOT_OPTION* option = BootOptionFind(optionNumber);
  return option && !BootOptionIsDisabled(*option, false);
}

EFI_STATUS BootByOptionNumber(UINT16 optionNumber, UINT16*, UINTN) {
  const BOOT_OPTION* option = BootOptionFind(optionNumber);
  if (!option) return EFI_NOT_FOUND;
  return LaunchWithBootCurrent(*option);
}

EFI_STATUS BootListBootEntry(UINT16 index, bool inBootOrder) {
  HookInvoke(HOOK_BOOT_OPTION_START, nullptr);
  if (gBootOptionTable.Count == 0) return EFI_NOT_FOUND;
  const BOOT_LIST_ENTRY entry = BootListGetEntry(index, inBootOrder);
  if (!entry.Option) return EFI_OUT_OF_RESOURCES;
  if (entry.Device != kNoLegacyDevice) return EFI_UNSUPPORTED;
  EFI_HANDLE marker = nullptr;
  gBS->InstallProtocolInterface(&marker, &BOOT_NOW_ACTIVE_GUID, EFI_NATIVE_INTERFACE, nullptr);
  const EFI_STATUS status = LaunchWithBootCurrent(*entry.Option);
  if (marker) gBS->UninstallProtocolInterface(marker, &BOOT_NOW_ACTIVE_GUID, nullptr);
  return status;
}
