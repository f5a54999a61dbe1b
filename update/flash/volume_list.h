// The storage volumes that the firmware exposes through Simple File System, under the names
// the user sees ("fs0:\", "fs1:\ [15 MB]", the USB subset "fs0:\ [USB 15 MB]"), and the few
// file routines that the update and capture pages need: open by a "fsN:\folder\file" path,
// read a whole file, write a buffer, list a folder with a name filter.
//
// Failures are quiet (null, 0); the callers say what went wrong in their own words.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "uefi/base.h"
#include "uefi/protocol/simple_file_system.h"

struct VOLUME_LIST {
  UINT64 Count = 0;
  UINT64 UsbCount = 0;
  std::vector<UINT64> UsbIndexMap;  // the volume index of each USB volume, in volume order
  std::vector<UINT8> UsbFlags;      // one per volume: 1 = USB
  std::vector<EFI_HANDLE> Handles;  // in the order LocateHandleBuffer gave them
  std::vector<std::u16string> PlainNames;
  std::vector<std::u16string> DisplayNames;
  std::vector<std::u16string> UsbPlainNames;
  std::vector<std::u16string> UsbDisplayNames;
};

extern VOLUME_LIST gVolumeList;

struct DIRECTORY_LISTING {
  UINT64 Count = 0;
  std::vector<std::u16string> Names;
  std::vector<UINT8> DirectoryFlags;  // 1 = directory
  std::vector<UINT64> FileSizes;      // files only
  std::vector<EFI_TIME> ModificationTimes;
};

// The two substrings of which a listed file's name must hold one; null entries match nothing.
struct NAME_FILTERS {
  const CHAR16* First;
  const CHAR16* Second;
};

// Rebuilds gVolumeList. EFI_SUCCESS when at least one volume was found, else EFI_UNSUPPORTED.
EFI_STATUS VolBuildList();
EFI_STATUS VolFreeList();
void VolEnumerate(VOLUME_LIST* list);

// An open file of the volume the path names, or null. The caller closes it.
EFI_FILE_PROTOCOL* VolOpenFile(const VOLUME_LIST* list, const CHAR16* path, UINT64 mode);
// The whole file into a new pool buffer (*buffer, owned by the caller); the count read, 0 on
// any failure. infoSizeHint: the first size to try for the file's information, 0 for a default.
UINT64 VolReadFile(EFI_FILE_PROTOCOL* file, void** buffer, UINT64* size, UINTN infoSizeHint);
// Writes size bytes from the start of the file; the count written, 0 on failure.
UINT64 VolWriteFile(EFI_FILE_PROTOCOL* file, const void* const* buffer, UINT64* written, UINT64 size);
// The folder's sub-folders (never ".") and the files whose names hold one of the filters, or
// nothing when the folder does not open.
std::optional<DIRECTORY_LISTING> VolReadDirectory(const VOLUME_LIST* list, const CHAR16* folderPath,
                                                  const NAME_FILTERS* filters);

// The volume number of "fsN:..." (all ones when it does not fit 64 bits).
UINT64 VolParseIndex(const CHAR16* path);
// Removes the character from both ends of text, in place.
void WideTrimChar(CHAR16* text, CHAR16 character);
