#include "gui/toolkit/file_access.h"

#include <string.h>

#include "core/support/device_path.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/toolkit/builtin_font.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/load_file.h"
#include "uefi/protocol/loaded_image.h"

const BUILTIN_FILE_ENTRY gBuiltinFileTable[] = {
    {"DroidSans.ttf", gBuiltinFontData, gBuiltinFontDataSize},
    {nullptr, nullptr, 0},
};

namespace {

// The tags around a handle record: 4 bytes right before it and 4 bytes right after it. The
// record starts 8 bytes into its block so that its 64-bit fields stay aligned.
constexpr char kTagBefore[4] = {'A', 'F', 'M', 'K'};
constexpr char kTagAfter[4] = {'V', 'Z', 'M', 'D'};
constexpr UINTN kRecordOffset = 8;
constexpr UINTN kGuardedBlockSize = kRecordOffset + sizeof(FILE_ACCESS_HANDLE) + sizeof(kTagAfter);

constexpr UINT64 kOpenModeBits = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr char kFileScheme[] = "file://";
constexpr UINTN kFileSchemeLength = sizeof(kFileScheme) - 1;
constexpr UINTN kVolumePathMax = 512;

struct VOLUME_SEEN {
  EFI_FILE_SYSTEM_INFO* Info;  // null when unreadable
};

struct HANDLE_TABLE {
  EFI_HANDLE* Handles = nullptr;
  UINTN Count = 0;
};

// The storage devices as last seen: refreshed before every open.
struct DEVICE_TABLES {
  HANDLE_TABLE BlockIo;
  HANDLE_TABLE FirmwareVolumes;
  HANDLE_TABLE LoadFile;
  HANDLE_TABLE FileSystems;
  VOLUME_SEEN* Volumes = nullptr;  // one per file system
};

DEVICE_TABLES gDevices;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    if (AsciiLower(*text) != AsciiLower(*prefix)) return false;
  }
  return true;
}

// "fs", decimal digits, a colon, a backslash and at least one more character.
bool IsVolumePath(const char* path) {
  if (!StartsWithNoCase(path, "fs")) return false;
  const char* p = path + 2;
  if (!IsDigit(*p)) return false;
  while (IsDigit(*p)) ++p;
  return p[0] == ':' && p[1] == '\\' && p[2] != '\0';
}

FILE_ACCESS_HANDLE* RecordIn(void* block) {
  return reinterpret_cast<FILE_ACCESS_HANDLE*>(static_cast<UINT8*>(block) + kRecordOffset);
}
void* BlockOf(FILE_ACCESS_HANDLE* record) { return reinterpret_cast<UINT8*>(record) - kRecordOffset; }

bool IsGuarded(const FILE_ACCESS_HANDLE* record) {
  if (!record) return false;
  const UINT8* bytes = reinterpret_cast<const UINT8*>(record);
  return memcmp(bytes - sizeof(kTagBefore), kTagBefore, sizeof(kTagBefore)) == 0 &&
         memcmp(bytes + sizeof(FILE_ACCESS_HANDLE), kTagAfter, sizeof(kTagAfter)) == 0;
}

void FreeTable(HANDLE_TABLE* table) {
  FreePoolAndClear(&table->Handles);
  table->Count = 0;
}

void LocateTable(const EFI_GUID& protocol, HANDLE_TABLE* table) {
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &protocol, nullptr, &table->Count, &table->Handles))) {
    table->Handles = nullptr;
    table->Count = 0;
  }
}

// The volume's EFI_FILE_SYSTEM_INFO in a pool block (size query first), or null.
EFI_FILE_SYSTEM_INFO* ReadVolumeInfo(EFI_FILE_PROTOCOL* root) {
  UINTN size = 0;
  if (root->GetInfo(root, &EFI_FILE_SYSTEM_INFO_ID, &size, nullptr) != EFI_BUFFER_TOO_SMALL ||
      size < SIZE_OF_EFI_FILE_SYSTEM_INFO) {
    return nullptr;
  }
  auto* info = static_cast<EFI_FILE_SYSTEM_INFO*>(PoolAllocZeroed(size + sizeof(CHAR16)));
  if (info && EFI_ERROR(root->GetInfo(root, &EFI_FILE_SYSTEM_INFO_ID, &size, info))) FreePoolAndClear(&info);
  return info;
}

EFI_FILE_INFO* ReadFileInfo(EFI_FILE_PROTOCOL* file) {
  UINTN size = 0;
  if (file->GetInfo(file, &EFI_FILE_INFO_ID, &size, nullptr) != EFI_BUFFER_TOO_SMALL || size < SIZE_OF_EFI_FILE_INFO) {
    return nullptr;
  }
  auto* info = static_cast<EFI_FILE_INFO*>(PoolAllocZeroed(size + sizeof(CHAR16)));
  if (info && EFI_ERROR(file->GetInfo(file, &EFI_FILE_INFO_ID, &size, info))) FreePoolAndClear(&info);
  return info;
}

EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* FileSystemOf(EFI_HANDLE volume) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fileSystem = nullptr;
  gBS->HandleProtocol(volume, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, reinterpret_cast<void**>(&fileSystem));
  return fileSystem;
}

void FreeVolumeInfo() {
  if (!gDevices.Volumes) return;
  for (UINTN i = 0; i < gDevices.FileSystems.Count; ++i) FreePool(gDevices.Volumes[i].Info);
  FreePoolAndClear(&gDevices.Volumes);
}

// A label matches when it begins with the text, where "_" in the text stands for a space.
bool LabelBeginsWith(const CHAR16* label, const char* text, UINTN length) {
  for (UINTN i = 0; i < length; ++i) {
    const CHAR16 wanted = text[i] == '_' ? u' ' : static_cast<CHAR16>(static_cast<UINT8>(text[i]));
    if (label[i] != wanted) return false;
  }
  return true;
}

// The number of the volume that a volume path names, or the count of volumes when none.
UINTN VolumeNamedBy(const char* path, UINTN prefixLength) {
  const UINTN count = gDevices.FileSystems.Count;
  for (UINTN i = 0; gDevices.Volumes && i < count; ++i) {
    const EFI_FILE_SYSTEM_INFO* info = gDevices.Volumes[i].Info;
    if (info && LabelBeginsWith(info->VolumeLabel, path, prefixLength)) return i;
  }
  if (!StartsWithNoCase(path, "fs")) return count;
  const char* p = path;
  while (*p != '\0' && !IsDigit(*p)) ++p;
  if (!IsDigit(*p)) return count;
  UINTN number = 0;
  for (; IsDigit(*p) && number < count; ++p) number = number * 10 + static_cast<UINTN>(*p - '0');
  return number;
}

UINTN OwnVolumeNumber() {
  EFI_LOADED_IMAGE_PROTOCOL* image = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(gImageHandle, &EFI_LOADED_IMAGE_PROTOCOL_GUID, reinterpret_cast<void**>(&image))) ||
      !image) {
    return gDevices.FileSystems.Count;
  }
  for (UINTN i = 0; i < gDevices.FileSystems.Count; ++i) {
    if (gDevices.FileSystems.Handles[i] == image->DeviceHandle) return i;
  }
  return gDevices.FileSystems.Count;
}

// "fsN:\rest" with a one-digit volume number.
FILE_ACCESS_HANDLE* OpenOnVolumeNumber(UINTN number, const char* rest, UINT64 mode) {
  char path[kVolumePathMax];
  const UINTN length = strlen(rest);
  if (number > 9 || length + 5 > sizeof(path)) return nullptr;
  path[0] = 'f';
  path[1] = 's';
  path[2] = static_cast<char>('0' + number);
  path[3] = ':';
  path[4] = '\\';
  memcpy(path + 5, rest, length + 1);
  return FileHandleOpen(path, mode);
}

FILE_ACCESS_HANDLE* OpenByFileName(const char* rest, UINT64 mode) {
  FileRefreshDevices();
  const UINTN own = OwnVolumeNumber();
  const UINTN count = gDevices.FileSystems.Count;
  if (own < count) {
    if (FILE_ACCESS_HANDLE* record = OpenOnVolumeNumber(own, rest, mode)) return record;
  }
  if (IsVolumePath(rest)) return FileHandleOpen(rest, mode);
  for (UINTN i = 0; i < count; ++i) {
    if (i == own) continue;
    if (FILE_ACCESS_HANDLE* record = OpenOnVolumeNumber(i, rest, mode)) return record;
  }
  return nullptr;
}

FILE_ACCESS_STREAM* NewStream(UINT64 mode, INT32 kind) {
  auto* stream = static_cast<FILE_ACCESS_STREAM*>(PoolAllocZeroed(sizeof(FILE_ACCESS_STREAM)));
  if (!stream) return nullptr;
  stream->Mode = static_cast<UINT16>(mode & kOpenModeBits);
  stream->Kind = kind;
  return stream;
}

// Frees what a record owns and closes its file; the record itself stays.
void ReleaseRecord(FILE_ACCESS_HANDLE* record) {
  FreePoolAndClear(&record->DevicePath);
  FreePoolAndClear(&record->VolumeInfo);
  FreePoolAndClear(&record->FileInfo);
  if (record->File) record->File->Close(record->File);
  record->File = nullptr;
}

}  // namespace

void FileRefreshDevices() {
  FreeVolumeInfo();
  FreeTable(&gDevices.BlockIo);
  FreeTable(&gDevices.FirmwareVolumes);
  FreeTable(&gDevices.LoadFile);
  FreeTable(&gDevices.FileSystems);
  LocateTable(EFI_BLOCK_IO_PROTOCOL_GUID, &gDevices.BlockIo);
  LocateTable(EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &gDevices.FirmwareVolumes);
  LocateTable(EFI_LOAD_FILE_PROTOCOL_GUID, &gDevices.LoadFile);
  LocateTable(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, &gDevices.FileSystems);
  if (gDevices.FileSystems.Count == 0) return;
  gDevices.Volumes = static_cast<VOLUME_SEEN*>(PoolAllocZeroed(gDevices.FileSystems.Count * sizeof(VOLUME_SEEN)));
  if (!gDevices.Volumes) return;
  for (UINTN i = 0; i < gDevices.FileSystems.Count; ++i) {
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fileSystem = FileSystemOf(gDevices.FileSystems.Handles[i]);
    EFI_FILE_PROTOCOL* root = nullptr;
    if (!fileSystem || EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root))) continue;
    gDevices.Volumes[i].Info = ReadVolumeInfo(root);
    root->Close(root);
  }
}

FILE_ACCESS_STREAM* FileOpen(const char* name, UINT64 mode) {
  if (!name) return nullptr;
  if (StartsWithNoCase(name, kFileScheme)) {
    FILE_ACCESS_HANDLE* record = OpenByFileName(name + kFileSchemeLength, mode);
    if (!record) return nullptr;
    const UINT64 size = FileHandleGetSize(record);
    FILE_ACCESS_STREAM* stream = size <= 0xFFFFFFFFull ? NewStream(mode, FILE_ACCESS_VOLUME) : nullptr;
    if (!stream) {
      FileHandleClose(record);
      return nullptr;
    }
    stream->Handle = record;
    stream->Size = static_cast<UINT32>(size);
    return stream;
  }
  const BUILTIN_FILE_ENTRY& builtin = gBuiltinFileTable[0];
  if (!builtin.Name || strcmp(name, builtin.Name) != 0) return nullptr;
  FILE_ACCESS_STREAM* stream = NewStream(mode, FILE_ACCESS_MEMORY);
  if (!stream) return nullptr;
  stream->Data = builtin.Data;
  stream->Size = builtin.Size;
  return stream;
}

FILE_ACCESS_STREAM* FileOpenForRead(const char* name) { return FileOpen(name, EFI_FILE_MODE_READ); }

UINTN FileRead(FILE_ACCESS_STREAM* stream, void* buffer, UINTN count) {
  if (!stream || !buffer || count == 0) return 0;
  if (stream->Kind == FILE_ACCESS_MEMORY) {
    if (count > stream->Size - stream->Position) return 0;
    const UINT8* source = stream->Data + stream->Position;
    if (buffer != source) memcpy(buffer, source, count);
    stream->Position += static_cast<UINT32>(count);
    return count;
  }
  UINTN read = count;
  if (EFI_ERROR(FileHandleRead(stream->Handle, buffer, &read)) || read != count) return 0;
  return count;
}

EFI_STATUS FileSeek(FILE_ACCESS_STREAM* stream, INT64 offset, UINT32 whence) {
  if (!stream) return EFI_INVALID_PARAMETER;
  if (stream->Kind != FILE_ACCESS_MEMORY) return FileHandleSeek(stream->Handle, offset, whence);
  INT64 position;
  switch (whence) {
    case kSeekFromStart: position = offset; break;
    case kSeekFromCurrent: position = static_cast<INT64>(stream->Position) + offset; break;
    case kSeekToEnd: position = stream->Size; break;
    default: return EFI_INVALID_PARAMETER;
  }
  if (position < 0 || position > static_cast<INT64>(stream->Size)) return EFI_INVALID_PARAMETER;
  stream->Position = static_cast<UINT32>(position);
  return EFI_SUCCESS;
}

EFI_STATUS FileClose(FILE_ACCESS_STREAM* stream) {
  if (!stream) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = EFI_SUCCESS;
  if (stream->Kind == FILE_ACCESS_VOLUME) status = FileHandleClose(stream->Handle);
  FreePool(stream);
  return status;
}

FILE_ACCESS_HANDLE* FileHandleOpen(const char* volumePath, UINT64 mode) {
  FileRefreshDevices();
  if (!volumePath || volumePath[0] == '\0') return nullptr;
  const char* colon = strchr(volumePath, ':');
  if (!colon) return nullptr;
  const UINTN number = VolumeNamedBy(volumePath, static_cast<UINTN>(colon - volumePath));
  if (number >= gDevices.FileSystems.Count) return nullptr;

  FILE_ACCESS_HANDLE record = {};
  record.Kind = kFileAccessVolumeFile;
  record.Volume = gDevices.FileSystems.Handles[number];
  const char* path = colon[1] != '\0' ? colon + 1 : "\\";
  if (EFI_ERROR(FileOpenOnVolume(&record, path, mode))) return nullptr;

  void* block = PoolAllocZeroed(kGuardedBlockSize);
  if (!block) {
    ReleaseRecord(&record);
    return nullptr;
  }
  FILE_ACCESS_HANDLE* guarded = RecordIn(block);
  memcpy(reinterpret_cast<UINT8*>(guarded) - sizeof(kTagBefore), kTagBefore, sizeof(kTagBefore));
  *guarded = record;
  memcpy(reinterpret_cast<UINT8*>(guarded) + sizeof(FILE_ACCESS_HANDLE), kTagAfter, sizeof(kTagAfter));
  return guarded;
}

EFI_STATUS FileOpenOnVolume(FILE_ACCESS_HANDLE* record, const char* path, UINT64 mode) {
  if (!record || !path) return EFI_INVALID_PARAMETER;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fileSystem = FileSystemOf(record->Volume);
  if (!fileSystem) return EFI_NOT_FOUND;
  CHAR16* widePath = AsciiStrToWideDup(path);
  if (!widePath) return EFI_OUT_OF_RESOURCES;

  record->DevicePath = FileDevicePathBuild(record->Volume, widePath);
  EFI_BLOCK_IO_PROTOCOL* blockIo = nullptr;
  if (!EFI_ERROR(
          gBS->HandleProtocol(record->Volume, &EFI_BLOCK_IO_PROTOCOL_GUID, reinterpret_cast<void**>(&blockIo))) &&
      blockIo && blockIo->Media) {
    record->Media = *blockIo->Media;
  }
  EFI_FILE_PROTOCOL* root = nullptr;
  EFI_STATUS status = fileSystem->OpenVolume(fileSystem, &root);
  if (!EFI_ERROR(status)) {
    record->VolumeInfo = ReadVolumeInfo(root);
    status = root->Open(root, &record->File, widePath, mode & kOpenModeBits, 0);
    if (!EFI_ERROR(status)) {
      record->FileInfo = ReadFileInfo(record->File);
      if (!record->FileInfo) status = EFI_DEVICE_ERROR;
    } else {
      record->File = nullptr;
    }
    root->Close(root);
  }
  FreePool(widePath);
  if (EFI_ERROR(status)) {
    ReleaseRecord(record);
    return status;
  }
  record->Size = record->FileInfo->FileSize;
  record->Position = 0;
  return EFI_SUCCESS;
}

EFI_STATUS FileHandleRead(FILE_ACCESS_HANDLE* record, void* buffer, UINTN* count) {
  if (!IsGuarded(record) || !count) return EFI_INVALID_PARAMETER;
  if (*count > record->Size - record->Position) return EFI_END_OF_FILE;
  UINTN read = *count;
  const EFI_STATUS status = record->File->Read(record->File, &read, buffer);
  if (EFI_ERROR(status)) return status;
  // A file that gives more than it was asked for is not believed past the request.
  if (read > *count) read = *count;
  record->Position += read;
  *count = read;
  return EFI_SUCCESS;
}

EFI_STATUS FileHandleSeek(FILE_ACCESS_HANDLE* record, INT64 offset, UINT32 whence) {
  if (!IsGuarded(record)) return EFI_INVALID_PARAMETER;
  UINT64 position;
  switch (whence) {
    case kSeekFromStart: position = static_cast<UINT64>(offset); break;
    case kSeekFromCurrent: position = record->Position + static_cast<UINT64>(offset); break;
    case kSeekToEnd:
      if (offset != 0) return EFI_UNSUPPORTED;
      position = record->Size;
      break;
    default: return EFI_NOT_FOUND;
  }
  if (position > record->Size) return EFI_NOT_FOUND;
  const EFI_STATUS status = record->File->SetPosition(record->File, position);
  if (!EFI_ERROR(status)) record->Position = position;
  return status;
}

UINT64 FileHandleGetSize(const FILE_ACCESS_HANDLE* record) { return IsGuarded(record) ? record->Size : 0; }

EFI_STATUS FileHandleClose(FILE_ACCESS_HANDLE* record) {
  if (!IsGuarded(record)) return EFI_INVALID_PARAMETER;
  ReleaseRecord(record);
  void* block = BlockOf(record);
  memset(block, 0, kGuardedBlockSize);
  FreePool(block);
  return EFI_SUCCESS;
}
