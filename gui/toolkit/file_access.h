// Files for the front end and its graphics libraries: a stream opened by name, read, positioned
// and closed. A name is the name of a file built into the driver, or "file://" and a path that
// is looked up on the Simple File System volumes (the driver's own volume first).
//
// A volume path is "fsN:\path" (N is the volume's place in the platform's list of Simple File
// System handles) or "LABEL:\path" (the start of the volume's label; "_" stands for a space).
#pragma once

#include <ft2build.h>
#include FT_TYPES_H

#include "uefi/base.h"
#include "uefi/device_path.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/simple_file_system.h"

struct BUILTIN_FILE_ENTRY {
  const char* Name;  // null ends the table
  const UINT8* Data;
  UINT32 Size;
};

// The files the driver carries: the TrueType font "DroidSans.ttf".
extern const BUILTIN_FILE_ENTRY gBuiltinFileTable[];

enum FILE_ACCESS_KIND : INT32 {
  FILE_ACCESS_MEMORY = 0,  // the data of a built-in file
  FILE_ACCESS_VOLUME = 1,  // an open file of a volume (Handle)
};

// The record of an open volume file. It lives between two guard tags, so that a record that
// was overwritten or never was one is refused before anything is touched.
struct FILE_ACCESS_HANDLE {
  UINT32 Kind;                           // kFileAccessVolumeFile
  EFI_DEVICE_PATH_PROTOCOL* DevicePath;  // the volume's path and the file's path node
  EFI_HANDLE Volume;
  UINT64 Position;
  UINT64 Size;
  EFI_FILE_PROTOCOL* File;
  EFI_FILE_SYSTEM_INFO* VolumeInfo;
  EFI_FILE_INFO* FileInfo;
  EFI_BLOCK_IO_MEDIA Media;
};
static_assert(offsetof(FILE_ACCESS_HANDLE, Position) == 24);
static_assert(offsetof(FILE_ACCESS_HANDLE, Media) == 64);
static_assert(sizeof(FILE_ACCESS_HANDLE) % 8 == 0);

constexpr UINT32 kFileAccessVolumeFile = 3;

struct FILE_ACCESS_STREAM {
  const UINT8* Data;  // built-in files
  UINT32 Position;
  UINT16 Mode;
  UINT32 Size;
  INT32 Kind;                  // FILE_ACCESS_KIND
  FILE_ACCESS_HANDLE* Handle;  // volume files
};

// Where a seek counts from.
constexpr UINT32 kSeekFromStart = 0;
constexpr UINT32 kSeekFromCurrent = 1;
constexpr UINT32 kSeekToEnd = 2;

// mode: EFI_FILE_MODE_READ and EFI_FILE_MODE_WRITE (the low two bits). Null when nothing opens.
FILE_ACCESS_STREAM* FileOpen(const char* name, UINT64 mode);
FILE_ACCESS_STREAM* FileOpenForRead(const char* name);
// The count when all of it was read, else 0 (and nothing counts as read).
UINTN FileRead(FILE_ACCESS_STREAM* stream, void* buffer, UINTN count);
EFI_STATUS FileSeek(FILE_ACCESS_STREAM* stream, INT64 offset, UINT32 whence);
EFI_STATUS FileClose(FILE_ACCESS_STREAM* stream);

// Re-reads the handles of the storage devices and the labels of the volumes.
void FileRefreshDevices();

FILE_ACCESS_HANDLE* FileHandleOpen(const char* volumePath, UINT64 mode);
EFI_STATUS FileOpenOnVolume(FILE_ACCESS_HANDLE* record, const char* path, UINT64 mode);
EFI_STATUS FileHandleRead(FILE_ACCESS_HANDLE* record, void* buffer, UINTN* count);
EFI_STATUS FileHandleSeek(FILE_ACCESS_HANDLE* record, INT64 offset, UINT32 whence);
UINT64 FileHandleGetSize(const FILE_ACCESS_HANDLE* record);
EFI_STATUS FileHandleClose(FILE_ACCESS_HANDLE* record);

// The font engine's memory, over the boot-services pool. A reallocation keeps the smaller of
// the old and new sizes; a failed one leaves the old block as it was.
void* FtMemoryAlloc(struct FT_MemoryRec_* memory, FT_Long size);
void* FtMemoryRealloc(struct FT_MemoryRec_* memory, FT_Long currentSize, FT_Long newSize, void* block);
void FtMemoryFree(struct FT_MemoryRec_* memory, void* block);
