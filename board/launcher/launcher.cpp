// The reference board's launcher: what a real board's flash and boot manager would do.
// The emulator starts it as its kernel. It finds the board's firmware volume on the flash
// disk, has the firmware dispatch it (our board driver, then the product driver), connects
// the devices, gives the board its boot options on its first start and hands control to the
// POST display protocol's boot flow.
#include "board/launcher/board_volume.h"
#include "core/post/post_display.h"
#include "core/support/device_path.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/load_option.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/runtime_services.h"

namespace {

// The board's boot options. The stock firmware's shell sits in its own volume; the board boots
// it last in BootOrder, after a loader that the volume lacks, and once through BootNext with a
// command line that makes it return.
constexpr EFI_GUID kShellFileGuid = {0x7C04A583, 0x9E3E, 0x4F1C, {0xAD, 0x65, 0xE0, 0x52, 0x68, 0xD0, 0xB4, 0xD1}};
constexpr EFI_GUID kMissingFileGuid = {0x5D2B7E40, 0x93A1, 0x4C6F, {0xB8, 0x1E, 0x27, 0xC4, 0x0A, 0x9F, 0x63, 0xD5}};
constexpr UINT16 kShellOption = 0x0100;
constexpr UINT16 kMissingLoaderOption = 0x0101;
constexpr UINT16 kShellOnceOption = 0x0102;
constexpr UINT32 kStoredAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINTN kMaxOrderEntries = 64;

struct BoardOption {
  UINT16 Number;
  const CHAR16* Description;
  const EFI_GUID* File;
  const CHAR16* CommandLine;  // the shell's load options, or null
};

constexpr BoardOption kBoardOptions[] = {
    {kShellOption, u"Board UEFI shell", &kShellFileGuid,
     u"Shell.efi -nostartup dmpstore BootCurrent -s fs0:\\BootCurrent.bin"},
    {kMissingLoaderOption, u"Board missing loader", &kMissingFileGuid, nullptr},
    {kShellOnceOption, u"Board one-time shell", &kShellFileGuid,
     u"Shell.efi -nostartup -nomap -exit echo Board one-time boot"},
};

UINTN TextBytes(const CHAR16* text) {
  UINTN length = 0;
  while (text[length]) ++length;
  return (length + 1) * sizeof(CHAR16);
}

// The device path of the firmware volume that holds the shell; null when none does.
EFI_DEVICE_PATH_PROTOCOL* FindShellVolumePath() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, nullptr, &count, &handles)))
    return nullptr;
  EFI_DEVICE_PATH_PROTOCOL* found = nullptr;
  for (UINTN i = 0; i < count && !found; ++i) {
    void* volume = nullptr;
    void* path = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &volume)) ||
        EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_DEVICE_PATH_PROTOCOL_GUID, &path)))
      continue;
    auto* fv = static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(volume);
    UINTN size = 0;
    EFI_FV_FILETYPE type = 0;
    EFI_FV_FILE_ATTRIBUTES attributes = 0;
    UINT32 authentication = 0;
    if (!EFI_ERROR(fv->ReadFile(fv, &kShellFileGuid, nullptr, &size, &type, &attributes, &authentication)))
      found = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
  }
  gBS->FreePool(handles);
  return found;
}

EFI_STATUS WriteBoardOption(const BoardOption& option, const EFI_DEVICE_PATH_PROTOCOL* volumePath) {
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node = {{DevicePathType::Media, MediaSubType::PiwgFirmwareFile, {sizeof(node), 0}},
                                            *option.File};
  EFI_DEVICE_PATH_PROTOCOL* path = DevicePathAppendNode(volumePath, &node.Header);
  if (!path) return EFI_OUT_OF_RESOURCES;
  const UINTN pathBytes = DevicePathSize(path);
  const UINTN descriptionBytes = TextBytes(option.Description);
  const UINTN optionalBytes = option.CommandLine ? TextBytes(option.CommandLine) : 0;
  const UINTN size = sizeof(EFI_LOAD_OPTION) + descriptionBytes + pathBytes + optionalBytes;
  auto* bytes = static_cast<UINT8*>(PoolAllocZeroed(size));
  EFI_STATUS status = EFI_OUT_OF_RESOURCES;
  if (bytes) {
    const EFI_LOAD_OPTION head = {LOAD_OPTION_ACTIVE, static_cast<UINT16>(pathBytes)};
    UINT8* at = bytes;
    __builtin_memcpy(at, &head, sizeof(head));
    __builtin_memcpy(at += sizeof(head), option.Description, descriptionBytes);
    __builtin_memcpy(at += descriptionBytes, path, pathBytes);
    if (optionalBytes) __builtin_memcpy(at + pathBytes, option.CommandLine, optionalBytes);
    CHAR16 name[] = u"Boot0000";
    constexpr char kHex[] = "0123456789ABCDEF";
    for (UINTN digit = 0; digit < 4; ++digit) name[4 + digit] = kHex[(option.Number >> (12 - 4 * digit)) & 0xF];
    status = gRT->SetVariable(name, &EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, size, bytes);
  }
  FreePool(bytes);
  FreePool(path);
  return status;
}

// BootOrder becomes the missing loader, the shell, then what the stock firmware had.
void PutBoardOptionsFirst() {
  UINT16 order[kMaxOrderEntries] = {kMissingLoaderOption, kShellOption};
  UINT16 stock[kMaxOrderEntries - 2] = {};
  UINTN size = sizeof(stock);
  UINTN count = 2;
  if (!EFI_ERROR(gRT->GetVariable(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, stock)))
    for (UINTN i = 0; i < size / sizeof(UINT16); ++i)
      if (stock[i] != kMissingLoaderOption && stock[i] != kShellOption) order[count++] = stock[i];
  gRT->SetVariable(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, count * sizeof(UINT16), order);
}

void CreateBoardBootOptions() {
  UINTN size = 0;
  if (gRT->GetVariable(u"Boot0100", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, nullptr) != EFI_NOT_FOUND) return;
  const EFI_DEVICE_PATH_PROTOCOL* volumePath = FindShellVolumePath();
  if (!volumePath) {
    DebugPrint(DebugLevel::Warn, "launcher: no firmware volume holds the shell\n");
    return;
  }
  for (const BoardOption& option : kBoardOptions) WriteBoardOption(option, volumePath);
  PutBoardOptionsFirst();
  const UINT16 next = kShellOnceOption;
  gRT->SetVariable(u"BootNext", &EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, sizeof(next), &next);
  DebugPrint(DebugLevel::Info, "launcher: created the board's boot options\n");
}

EFI_STATUS RunBootFlow() {
  void* found = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &found);
  if (EFI_ERROR(status)) return status;
  return static_cast<POST_DISPLAY_PROTOCOL*>(found)->RunBootFlow();
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  ConnectAllControllers();
  UINT64 size = 0;
  EFI_STATUS status = DispatchBoardVolume(&size);
  if (status == EFI_NOT_FOUND && size == 0) {
    gST->ConOut->OutputString(gST->ConOut, u"Launcher: no board firmware volume on any disk\r\n");
    return EFI_NOT_FOUND;
  }
  DebugPrint(DebugLevel::Info, "launcher: dispatched the board volume (%ld bytes): %r\n", size, status);
  ConnectAllControllers();
  CreateBoardBootOptions();
  status = RunBootFlow();
  DebugPrint(DebugLevel::Info, "launcher: boot flow returned %r\n", status);
  return status;
}
