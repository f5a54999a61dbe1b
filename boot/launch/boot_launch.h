// Launching a boot option: ReadyToBoot, the image's load and start with its load options, and
// BootCurrent around a launch by option number.
#pragma once

#include "core/post/boot_flow_services.h"
#include "uefi/base.h"
#include "uefi/device_path.h"

// Signalled right before an image starts, and after every launch that got past ReadyToBoot.
constexpr EFI_GUID BEFORE_BOOT_SIGNAL = {0x3677770F, 0xEFB2, 0x43B2, {0xB8, 0xAE, 0xB3, 0x02, 0xE9, 0x60, 0x48, 0x82}};
constexpr EFI_GUID AFTER_BOOT_SIGNAL = {0x8C12A959, 0x70BC, 0x4362, {0xB4, 0x37, 0xB8, 0x05, 0x14, 0xA1, 0x91, 0x6E}};
constexpr EFI_GUID EFI_EVENT_READY_TO_BOOT_GUID = {
    0x7CE88FB3, 0x4BD7, 0x4679, {0x87, 0xA8, 0xA8, 0xD8, 0xDE, 0xE5, 0x0D, 0x2B}};

// Outside this driver: with the "end after the first boot" flow, a launch is handed to its first
// member, and its status is the launch's.
constexpr EFI_GUID BOOT_LAUNCH_HOOK_PROTOCOL_GUID = {
    0x30CB7768, 0xECDE, 0x445A, {0xBA, 0xAC, 0x66, 0x54, 0x45, 0x09, 0x55, 0x22}};
struct BOOT_LAUNCH_HOOK_PROTOCOL {
  EFI_STATUS(EFIAPI* Launch)();
};

// Installed (with no interface) on a handle of its own while a boot-list entry boots.
constexpr EFI_GUID BOOT_NOW_ACTIVE_GUID = {
    0xC8AC3A9A, 0x3AEA, 0x4526, {0xA2, 0xA3, 0xB5, 0x7E, 0x7F, 0x68, 0xC3, 0x7E}};

constexpr const CHAR16 kBootCurrentName[] = u"BootCurrent";
// What a removable medium boots when the option's own file does not load.
constexpr const CHAR16 kRemovableMediaBootFile[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

// The shell's protocols: once one is installed, a shell has started and owns the screen.
constexpr EFI_GUID EFI_SHELL_PROTOCOL_GUID = {
    0x6302D008, 0x7F9B, 0x4F30, {0x87, 0xAC, 0x60, 0xC9, 0xFE, 0xF5, 0xDA, 0x4E}};
constexpr EFI_GUID EFI_SHELL_INTERFACE_GUID = {
    0x47C7B223, 0xC42A, 0x11D2, {0x8E, 0x57, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
// The text mode a started shell gets.
constexpr UINTN kShellTextMode = 3;

// A short path that starts with a hard-drive node, on the partition whose number and signature
// match: that partition's whole path with the short path's other nodes appended (a pool copy).
// Null when no partition matches.
EFI_DEVICE_PATH_PROTOCOL* ExpandHardDrivePath(const EFI_DEVICE_PATH_PROTOCOL* shortPath);

// Signals ReadyToBoot, loads the image of devicePath and starts it with the given load
// options. gPostStatus reads "booting" meanwhile. The load's status when it failed, else the
// image's own.
EFI_STATUS BootOptionLaunch(const EFI_DEVICE_PATH_PROTOCOL* devicePath, void* loadOptions, UINT64 loadOptionsSize,
                            BOOLEAN reportErrors);

// Boots entry `index` of the boot list, counted as the menu that named it counts
// (BootListGetEntry). EFI_NOT_FOUND for an empty table, EFI_OUT_OF_RESOURCES past the end,
// EFI_UNSUPPORTED for a device of a legacy group (this firmware has no legacy boot).
EFI_STATUS BootListBootEntry(UINT16 index, bool inBootOrder);

// Boots a file of the firmware volumes: the first volume whose launch of it succeeds.
// EFI_UNSUPPORTED when no volume was tried.
EFI_STATUS BootFvFile(const EFI_GUID* fileGuid);
// Boots a file by its path on the file systems, one after another, until a launch succeeds.
// EFI_UNSUPPORTED when there is no file system.
EFI_STATUS BootFilePath(const CHAR16* path);
// The path of the file on the file system after the one used last (a pool copy); null once
// every file system was used, and the next call starts again at the first.
EFI_DEVICE_PATH_PROTOCOL* NextFileSystemFilePath(const CHAR16* path);

// For a path that starts with a USB class or USB WWID node: the file system of a matching USB
// device from which the removable-media file loads. Null otherwise.
EFI_HANDLE FindUsbRemovableFileSystem(const EFI_DEVICE_PATH_PROTOCOL* path);

// Watches for a shell to start while an image runs.
void WatchShellStart();

// Tell the user that Secure Boot refused an image: a load refused for its signature or its
// access, a boot refused for its signature. Any other status shows nothing.
void ShowLoadViolation(EFI_STATUS status);
void ShowBootViolation(EFI_STATUS status);
