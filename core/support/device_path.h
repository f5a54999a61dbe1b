// Device paths (UEFI 2.10, chapter 10): size, copies, joins, file paths and a short text.
// A path is read node by node up to its end node (type 0x7F, subtype 0xFF). A node of type 0
// or shorter than its 4-byte header is malformed and ends the walk as well. New paths come
// from the boot-services pool, end with an end node, and are null when the pool has no room.
#pragma once

#include <span>

#include "uefi/base.h"
#include "uefi/device_path.h"

constexpr UINT16 kDevicePathEndLength = sizeof(EFI_DEVICE_PATH_PROTOCOL);

// Bytes up to and including the end node; 0 for null. For a malformed path, the bytes of the
// nodes before the bad node, without an end node.
UINTN DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* path);

// Whether bytes hold exactly one well-formed path: nodes that stay inside the span, and an
// end node as the last of them. For paths that come from outside (load options, variables).
bool IsValidDevicePath(std::span<const UINT8> bytes);

// A copy; null for null. A malformed path is copied up to its bad node and ended there.
EFI_DEVICE_PATH_PROTOCOL* DevicePathDuplicate(const EFI_DEVICE_PATH_PROTOCOL* path);

// The path without its end node, then the node, then an end node. A null node gives a copy of
// the path; a null path the node alone (a lone end node when both are null).
EFI_DEVICE_PATH_PROTOCOL* DevicePathAppendNode(const EFI_DEVICE_PATH_PROTOCOL* path,
                                               const EFI_DEVICE_PATH_PROTOCOL* node);

// The first path without its end node, then the whole second. With one of them null, a copy
// of the other; with both null, a lone end node.
EFI_DEVICE_PATH_PROTOCOL* DevicePathAppend(const EFI_DEVICE_PATH_PROTOCOL* first,
                                           const EFI_DEVICE_PATH_PROTOCOL* second);

// A media file-path node holding fileName, then an end node; with a device handle that has a
// device path, that path with the node appended.
EFI_DEVICE_PATH_PROTOCOL* FileDevicePathBuild(EFI_HANDLE device, const CHAR16* fileName);

// A short pool text of the path for naming a device, such as "PCI(1F|2)\HD(Part1,Sig...)".
// At most kDevicePathTextMax characters: a node whose text would not fit ends the text.
// Null for a null path or when the pool has no room.
constexpr UINTN kDevicePathTextMax = 511;
CHAR16* DevicePathToShortText(const EFI_DEVICE_PATH_PROTOCOL* path);
