#include "update/flash/volume_list.h"

#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"

VOLUME_LIST gVolumeList;

namespace {

constexpr UINTN kNameCapacity = 64;
constexpr UINT32 kMebibyteShift = 20;
constexpr UINTN kDefaultFileInfoSize = 288;
constexpr UINTN kVolumeInfoSize = 66;  // the record and a short label
constexpr UINT64 kAllOnes = ~0ull;
constexpr const CHAR16 kRootFolder[] = u"\\";
constexpr const CHAR16 kUsbWord[] = u"USB";

std::u16string Formatted(const CHAR16* format, ...) {
  CHAR16 text[kNameCapacity];
  va_list args;
  va_start(args, format);
  WideFormatV(text, kNameCapacity, format, args);
  va_end(args);
  return text;
}

// A USB volume has a USB node before any other messaging node; a CD-ROM node on the way
// means the medium is a disc image, which the update does not offer as a stick.
bool IsUsbVolume(EFI_HANDLE handle) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, &interface)) || !interface) return false;
  bool usb = false;
  for (const auto* node = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(interface); !IsDevicePathEnd(node);) {
    if (node->Type == DevicePathType::Messaging) {
      if (node->SubType != MessagingSubType::Usb) break;
      usb = true;
    } else if (node->Type == DevicePathType::Media && node->SubType == MediaSubType::CdRom) {
      usb = false;
      break;
    }
    const UINT16 length = DevicePathNodeLength(node);
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) break;  // a malformed path ends the walk
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(node) + length);
  }
  return usb;
}

EFI_FILE_PROTOCOL* OpenRoot(EFI_HANDLE handle) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(handle, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, &interface)) || !interface) {
    return nullptr;
  }
  EFI_FILE_PROTOCOL* root = nullptr;
  auto* fileSystem = static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(interface);
  if (EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root))) return nullptr;
  return root;
}

// The volume's size in MiB, or false when it cannot be read.
bool VolumeMebibytes(EFI_HANDLE handle, UINT64* mebibytes) {
  EFI_FILE_PROTOCOL* root = OpenRoot(handle);
  if (!root) return false;
  alignas(8) UINT8 info[kVolumeInfoSize];
  UINTN size = sizeof(info);
  const EFI_STATUS status = root->GetInfo(root, &EFI_FILE_SYSTEM_INFO_ID, &size, info);
  root->Close(root);
  if (EFI_ERROR(status) || size < SIZE_OF_EFI_FILE_SYSTEM_INFO) return false;
  *mebibytes = reinterpret_cast<const EFI_FILE_SYSTEM_INFO*>(info)->VolumeSize >> kMebibyteShift;
  return true;
}

void NameVolume(VOLUME_LIST* list, UINT64 index) {
  const std::u16string plain = Formatted(u"fs%d:\\", static_cast<INT32>(index));
  list->PlainNames.push_back(plain);
  const bool usb = list->UsbFlags[index] != 0;
  const UINT64 ordinal = list->UsbIndexMap.size();
  UINT64 mebibytes = 0;
  const bool sized = VolumeMebibytes(list->Handles[index], &mebibytes);
  list->DisplayNames.push_back(
      sized ? Formatted(u"fs%d:\\ [%d MB]", static_cast<INT32>(index), static_cast<INT32>(mebibytes)) : plain);
  if (!usb) return;
  list->UsbIndexMap.push_back(index);
  list->UsbPlainNames.push_back(plain);
  list->UsbDisplayNames.push_back(
      sized ? Formatted(u"fs%d:\\ [%s %d MB]", static_cast<INT32>(ordinal), kUsbWord, static_cast<INT32>(mebibytes))
            : plain);
}

// EFI_FILE_INFO of an open file into *info, regrown when the file system asks for more.
EFI_STATUS ReadFileInfo(EFI_FILE_PROTOCOL* file, UINTN sizeHint, PoolPtr<EFI_FILE_INFO>* info) {
  UINTN size = sizeHint != 0 ? sizeHint : kDefaultFileInfoSize;
  info->Reset(static_cast<EFI_FILE_INFO*>(PoolAllocZeroed(size)));
  if (!*info) return EFI_OUT_OF_RESOURCES;
  EFI_STATUS status = file->GetInfo(file, &EFI_FILE_INFO_ID, &size, info->Get());
  if (status == EFI_BUFFER_TOO_SMALL) {
    info->Reset(static_cast<EFI_FILE_INFO*>(PoolAllocZeroed(size)));
    if (!*info) return EFI_OUT_OF_RESOURCES;
    status = file->GetInfo(file, &EFI_FILE_INFO_ID, &size, info->Get());
  }
  if (!EFI_ERROR(status) && size < SIZE_OF_EFI_FILE_INFO) status = EFI_VOLUME_CORRUPTED;
  return status;
}

// The next entry of an open folder; false at its end or on a failure.
bool ReadEntry(EFI_FILE_PROTOCOL* folder, PoolPtr<EFI_FILE_INFO>* entry, UINTN* capacity) {
  for (;;) {
    UINTN size = *capacity;
    const EFI_STATUS status = folder->Read(folder, &size, entry->Get());
    if (status == EFI_BUFFER_TOO_SMALL && size > *capacity) {
      entry->Reset(static_cast<EFI_FILE_INFO*>(PoolAllocZeroed(size + sizeof(CHAR16))));
      if (!*entry) return false;
      *capacity = size;
      continue;
    }
    return !EFI_ERROR(status) && size >= SIZE_OF_EFI_FILE_INFO;
  }
}

bool NameMatches(const CHAR16* name, const NAME_FILTERS* filters) {
  if (!filters) return false;
  return (filters->First && WideStrFind(name, filters->First)) ||
         (filters->Second && WideStrFind(name, filters->Second));
}

}  // namespace

void VolEnumerate(VOLUME_LIST* list) {
  UINTN count = 0;
  EFI_HANDLE* located = nullptr;
  if (EFI_ERROR(
          gBS->LocateHandleBuffer(ByProtocol, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, nullptr, &count, &located)) ||
      count == 0) {
    FreePool(located);
    return;
  }
  const PoolPtr<EFI_HANDLE> handles(located);
  list->Handles.assign(located, located + count);
  for (UINTN i = 0; i < count; ++i) list->UsbFlags.push_back(IsUsbVolume(located[i]) ? 1 : 0);
  for (UINTN i = 0; i < count; ++i) NameVolume(list, i);
  list->Count = count;
  list->UsbCount = list->UsbIndexMap.size();
}

EFI_STATUS VolFreeList() {
  gVolumeList = VOLUME_LIST{};
  return EFI_SUCCESS;
}

EFI_STATUS VolBuildList() {
  VolFreeList();
  VolEnumerate(&gVolumeList);
  return gVolumeList.Count != 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

UINT64 VolParseIndex(const CHAR16* path) {
  const CHAR16* colon = path;
  while (*colon != u'\0' && *colon != u':') ++colon;
  std::u16string prefix(path, colon);
  WideTrimChar(prefix.data(), u'f');
  WideTrimChar(prefix.data(), u's');
  const CHAR16* digit = prefix.c_str();
  while (*digit == u' ' || *digit == u'\t') ++digit;
  UINT64 value = 0;
  for (; *digit >= u'0' && *digit <= u'9'; ++digit) {
    const UINT64 next = static_cast<UINT64>(*digit - u'0');
    if (value > (kAllOnes - next) / 10) return kAllOnes;
    value = value * 10 + next;
  }
  return value;
}

void WideTrimChar(CHAR16* text, CHAR16 character) {
  if (!text) return;
  UINTN length = WideStrLen(text);
  while (length > 0 && text[length - 1] == character) text[--length] = u'\0';
  UINTN start = 0;
  while (start < length && text[start] == character) ++start;
  for (UINTN i = 0; i + start <= length; ++i) text[i] = text[i + start];
}

EFI_FILE_PROTOCOL* VolOpenFile(const VOLUME_LIST* list, const CHAR16* path, UINT64 mode) {
  if (!list || !path || list->Count == 0) return nullptr;
  const UINT64 index = VolParseIndex(path);
  if (index >= list->Count) return nullptr;
  const CHAR16* name = path;
  while (*name != u'\0' && *name != u'\\') ++name;
  if (*name == u'\0') return nullptr;
  EFI_FILE_PROTOCOL* root = OpenRoot(list->Handles[index]);
  if (!root) return nullptr;
  EFI_FILE_PROTOCOL* file = nullptr;
  const EFI_STATUS status =
      root->Open(root, &file, const_cast<CHAR16*>(name[1] == u'\0' ? kRootFolder : name), mode, 0);
  root->Close(root);
  if (EFI_ERROR(status)) return nullptr;
  if (mode == EFI_FILE_MODE_READ) file->SetPosition(file, 0);
  return file;
}

UINT64 VolReadFile(EFI_FILE_PROTOCOL* file, void** buffer, UINT64* size, UINTN infoSizeHint) {
  if (!file || !buffer || !size) return 0;
  PoolPtr<EFI_FILE_INFO> info;
  if (EFI_ERROR(file->SetPosition(file, 0)) || EFI_ERROR(ReadFileInfo(file, infoSizeHint, &info))) return 0;
  const UINT64 fileSize = info->FileSize;
  if (fileSize == 0 || fileSize > static_cast<UINTN>(-1)) return 0;
  PoolPtr<void> data(PoolAlloc(static_cast<UINTN>(fileSize)));
  if (!data) return 0;
  UINTN read = static_cast<UINTN>(fileSize);
  if (EFI_ERROR(file->Read(file, &read, data.Get())) || read == 0) return 0;
  *buffer = data.Release();
  *size = read;
  return read;
}

UINT64 VolWriteFile(EFI_FILE_PROTOCOL* file, const void* const* buffer, UINT64* written, UINT64 size) {
  if (!file || !buffer || !*buffer || !written) return 0;
  if (EFI_ERROR(file->SetPosition(file, 0))) return 0;
  UINTN count = static_cast<UINTN>(size);
  if (EFI_ERROR(file->Write(file, &count, const_cast<void*>(*buffer)))) return 0;
  *written = count;
  return count;
}

std::optional<DIRECTORY_LISTING> VolReadDirectory(const VOLUME_LIST* list, const CHAR16* folderPath,
                                                  const NAME_FILTERS* filters) {
  EFI_FILE_PROTOCOL* folder = VolOpenFile(list, folderPath, EFI_FILE_MODE_READ);
  if (!folder) return std::nullopt;
  DIRECTORY_LISTING listing;
  UINTN capacity = kDefaultFileInfoSize;
  PoolPtr<EFI_FILE_INFO> entry(static_cast<EFI_FILE_INFO*>(PoolAllocZeroed(capacity + sizeof(CHAR16))));
  while (entry && ReadEntry(folder, &entry, &capacity)) {
    const CHAR16* name = entry->FileName;
    const bool directory = (entry->Attribute & EFI_FILE_DIRECTORY) != 0;
    if (WideStrCmp(name, u".") == 0 || (!directory && !NameMatches(name, filters))) continue;
    listing.Names.emplace_back(name);
    listing.DirectoryFlags.push_back(directory ? 1 : 0);
    listing.FileSizes.push_back(directory ? 0 : entry->FileSize);
    listing.ModificationTimes.push_back(entry->ModificationTime);
  }
  folder->Close(folder);
  listing.Count = listing.Names.size();
  return listing;
}
