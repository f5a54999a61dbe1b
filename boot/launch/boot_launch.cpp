#include "boot/launch/boot_launch.h"

#include "boot/drive_security/hdd_security.h"
#include "boot/health/driver_health.h"
#include "boot/options/boot_options.h"
#include "boot/platform/platform_handlers.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/post/boot_logo.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/startup/console_arrival.h"
#include "core/startup/platform_services.h"
#include "core/support/device_path.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "textui/screen.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/console_control.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/protocol/simple_file_system.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT32 kBootCurrentAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr EFI_STATUS_CODE_TYPE kMajorErrorCode = 0x80000002;
constexpr EFI_STATUS_CODE_VALUE kReadyToBootCode = 0x03051001;
constexpr EFI_STATUS_CODE_VALUE kLoadErrorCode = 0x03051002;
constexpr EFI_STATUS_CODE_VALUE kStartErrorCode = 0x03051003;
constexpr UINT16 kBootScreenColumns = 100;
constexpr UINT16 kBootScreenRows = 31;
constexpr UINT8 kBootScreenAttribute = 0x0F;
constexpr UINT8 kBbsDevicePathType = 0x05;
constexpr UINT8 kBbsDevicePathSubType = 0x01;
constexpr UINT8 kDevicePathTypeMask = 0x7F;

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
  EFI_HANDLE fileSystem = FindUsbRemovableFileSystem(devicePath);
  if (!fileSystem) fileSystem = FileSystemOfPath(devicePath);
  if (!fileSystem) return EFI_NOT_FOUND;
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> file(FileDevicePathBuild(fileSystem, kRemovableMediaBootFile));
  if (!file) return EFI_OUT_OF_RESOURCES;
  WakeMedium(fileSystem);
  const EFI_STATUS status = LoadBootImage(file.Get(), image);
  if (EFI_ERROR(status)) ShowLoadViolation(status);
  return status;
}

// The option's own file (once more after a driver-health repair of its device), else the
// removable-media file of the file system it names.
EFI_STATUS LoadOptionImage(const EFI_DEVICE_PATH_PROTOCOL* devicePath, EFI_HANDLE* image) {
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> expanded;
  if (IsHardDriveNode(devicePath)) {
    expanded.Reset(ExpandHardDrivePath(devicePath));
    if (!expanded) return EFI_NOT_FOUND;
    devicePath = expanded.Get();
  }
  EFI_STATUS status = LoadBootImage(devicePath, image);
  if (EFI_ERROR(status)) {
    ShowLoadViolation(status);
    if (CheckDriverHealthController(devicePath) == EFI_SUCCESS) {
      status = LoadBootImage(devicePath, image);
      if (EFI_ERROR(status)) ShowLoadViolation(status);
    }
  }
  if (EFI_ERROR(status)) status = LoadRemovableMediaFile(devicePath, image);
  return status;
}

bool IsLegacyPath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  return (path->Type & kDevicePathTypeMask) == kBbsDevicePathType && path->SubType == kBbsDevicePathSubType;
}

EFI_EVENT gShellWatch[2] = {};
void* gShellWatchRegistration[2] = {};

// The image gets the screen mode that the logo was drawn in, when that is not the current one.
void RestoreLogoScreenMode() {
  if (!gGraphicsOutput || !gGraphicsOutput->Mode || !gGraphicsOutput->Mode->Info) return;
  if (gLogoScreenWidth == 0 || gLogoScreenHeight == 0) return;
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = gGraphicsOutput->Mode->Info;
  if (info->HorizontalResolution == gLogoScreenWidth && info->VerticalResolution == gLogoScreenHeight) return;
  GopSetNearestMode(gLogoScreenWidth, gLogoScreenHeight);
}

void CloseShellWatch() {
  for (EFI_EVENT& event : gShellWatch) {
    if (event) gBS->CloseEvent(event);
    event = nullptr;
  }
}

// A shell draws its own text screen: the logo and the POST screen go.
void EFIAPI OnShellStarted(EFI_EVENT, void*) {
  InvalidateBgrtStatus();
  GopClearScreen();
  gST->ConOut->ClearScreen(gST->ConOut);
  CloseShellWatch();
  gST->ConOut->EnableCursor(gST->ConOut, TRUE);
  gST->ConOut->SetMode(gST->ConOut, kShellTextMode);
}

// The "end after the first boot" flow leaves the launch to the platform's hook.
EFI_STATUS HandOverLaunch(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  if (IsLegacyPath(devicePath)) {
    HookInvoke(HOOK_BEFORE_LEGACY_BOOT, nullptr);
    RemoveBgrtTable();
  } else {
    HookInvoke(HOOK_BEFORE_EFI_BOOT, nullptr);
    CloseShellWatch();
    RestoreLogoScreenMode();
    SignalProtocolGuid(&BEFORE_BOOT_SIGNAL);
    WatchShellStart();
  }
  void* interface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&BOOT_LAUNCH_HOOK_PROTOCOL_GUID, nullptr, &interface);
  status = EFI_ERROR(status) ? EFI_UNSUPPORTED : static_cast<BOOT_LAUNCH_HOOK_PROTOCOL*>(interface)->Launch();
  SignalProtocolGuid(&AFTER_BOOT_SIGNAL);
  return status;
}

// This firmware boots a legacy option only through its Legacy BIOS, where it has one.
EFI_STATUS LegacyLaunch(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  EFI_CONSOLE_CONTROL_SCREEN_MODE mode = EfiConsoleControlScreenText;
  if (gConsoleControl && !EFI_ERROR(gConsoleControl->GetMode(gConsoleControl, &mode, nullptr, nullptr)) &&
      mode == EfiConsoleControlScreenGraphics) {
    gConsoleControl->SetMode(gConsoleControl, EfiConsoleControlScreenText);
    InvalidateBgrtStatus();
  }
  HookInvoke(HOOK_BEFORE_LEGACY_BOOT, nullptr);
  RemoveBgrtTable();
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (LocateLegacyBios() == EFI_SUCCESS) {
    auto* bbsPath = reinterpret_cast<BBS_BBS_DEVICE_PATH*>(const_cast<EFI_DEVICE_PATH_PROTOCOL*>(devicePath));
    status = gLegacyBios->LegacyBoot(gLegacyBios, bbsPath, 0, nullptr);
    if (EFI_ERROR(status)) ShowBootViolation(status);
  }
  HookInvoke(HOOK_AFTER_LEGACY_BOOT, nullptr);
  SignalProtocolGuid(&AFTER_BOOT_SIGNAL);
  return status;
}

// After an image that failed the text screen is repainted whole at the next flush.
void RepaintTextScreenLater() {
  if (gTuiScreenShadow) __builtin_memset(gTuiScreenShadow, 0, sizeof(*gTuiScreenShadow));
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  gST->ConOut->SetAttribute(gST->ConOut, kBootScreenAttribute);
  gST->ConOut->ClearScreen(gST->ConOut);
  TuiMarkAllRowsDirty();
}

EFI_STATUS StartBootImage(EFI_HANDLE image, void* loadOptions, UINT64 loadOptionsSize, BOOLEAN reportErrors) {
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  void* interface = nullptr;
  if (!EFI_ERROR(gBS->HandleProtocol(image, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &interface))) {
    auto* loaded = static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(interface);
    loaded->LoadOptions = loadOptions;
    loaded->LoadOptionsSize = static_cast<UINT32>(loadOptionsSize);
  }
  HookInvoke(HOOK_BEFORE_EFI_BOOT, nullptr);
  RestoreLogoScreenMode();
  SignalProtocolGuid(&BEFORE_BOOT_SIGNAL);
  WatchShellStart();
  const EFI_STATUS status = gBS->StartImage(image, nullptr, nullptr);
  CloseShellWatch();
  HookInvoke(HOOK_AFTER_EFI_BOOT, nullptr);
  SignalProtocolGuid(&AFTER_BOOT_SIGNAL);
  GopClearScreen();
  if (EFI_ERROR(status)) {
    if (reportErrors) StatusCodeReport(kMajorErrorCode, kStartErrorCode);
    RepaintTextScreenLater();
  } else {
    InvalidateBgrtStatus();
  }
  return status;
}

EFI_STATUS EfiLaunch(const EFI_DEVICE_PATH_PROTOCOL* devicePath, void* loadOptions, UINT64 loadOptionsSize,
                     BOOLEAN reportErrors) {
  const EFI_TPL callerTpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  EFI_HANDLE image = nullptr;
  EFI_STATUS status = LoadOptionImage(devicePath, &image);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Warn, "boot: the image does not load: %r\n", status);
    if (reportErrors) StatusCodeReport(kMajorErrorCode, kLoadErrorCode);
  } else {
    status = StartBootImage(image, loadOptions, loadOptionsSize, reportErrors);
    if (EFI_ERROR(status)) DebugPrint(DebugLevel::Warn, "boot: the image returned %r\n", status);
  }
  if (callerTpl > TPL_APPLICATION) gBS->RaiseTPL(callerTpl);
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
  StatusCodeReport(EFI_PROGRESS_CODE, kReadyToBootCode);
  // Drives keep their security state fixed for the system that boots.
  HddSecurityFreezeAll();
  if (gBootFlow == BootFlow::EndAfterFirstBoot) return HandOverLaunch(devicePath);
  gTuiScreenColumns = kBootScreenColumns;
  gTuiScreenRows = kBootScreenRows;
  status = IsLegacyPath(devicePath) ? LegacyLaunch(devicePath)
                                    : EfiLaunch(devicePath, loadOptions, loadOptionsSize, reportErrors);
  gPostStatus = savedStatus;
  return status;
}

void WatchShellStart() {
  static constexpr const EFI_GUID* kShellProtocols[] = {&EFI_SHELL_PROTOCOL_GUID, &EFI_SHELL_INTERFACE_GUID};
  for (UINTN i = 0; i < 2; ++i) {
    if (gShellWatch[i]) continue;
    if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnShellStarted, nullptr, &gShellWatch[i]))) {
      gShellWatch[i] = nullptr;
      continue;
    }
    if (EFI_ERROR(gBS->RegisterProtocolNotify(kShellProtocols[i], gShellWatch[i], &gShellWatchRegistration[i]))) {
      gBS->CloseEvent(gShellWatch[i]);
      gShellWatch[i] = nullptr;
    }
  }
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
