/*
 * Serves in-memory volumes through the UEFI simple file system and file protocols. A volume is a
 * tree of nodes in which a parent owns its children and a child points back to its parent. The
 * protocol functions get only an interface pointer, so each file call turns it into an open-file
 * record, checks the request and works on the record's node. Changes asked for through the
 * protocols pass one gate that counts them, refuses them on read-only volumes and can fail a
 * chosen one. Tests fill and read the same trees directly by path, past that gate.
 */
#include "tests/platform/file_systems.h"

#include <string.h>

#include <algorithm>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

using NODE = PlatformFileSystems::NODE;
using VOLUME = PlatformFileSystems::VOLUME;
using OPEN_FILE = PlatformFileSystems::OPEN_FILE;

constexpr CHAR16 kSeparator = u'\\';
constexpr UINT64 kEndOfFile = ~UINT64{0};
constexpr UINT64 kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr UINTN kVendorPathBase = 0x5F5;
constexpr EFI_TPL kFileTpl = TPL_CALLBACK;

PlatformFileSystems& Systems() { return Platform::Current().FileSystems(); }
EFI_TIME Now() { return Platform::Current().Runtime().WallClock(); }

// Folds ASCII letters only: 'a' (97) becomes 65, while an accented letter stays as it is, so names
// that differ in the case of such a letter are different names.
CHAR16 Fold(CHAR16 c) { return c >= u'a' && c <= u'z' ? static_cast<CHAR16>(c - 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](CHAR16 x, CHAR16 y) { return Fold(x) == Fold(y); });
}

// Returns the first child that matches regardless of ASCII case. This is unambiguous only while no
// two siblings match, so code that adds or renames a node must look for the name here first.
std::shared_ptr<NODE> Child(const NODE& directory, std::u16string_view name) {
  for (const auto& child : directory.Children)
    if (SameName(child->Name, name)) return child;
  return nullptr;
}

// Does not check for a duplicate name. The parent's list owns the node and the back pointer is
// raw, so the two do not keep each other alive.
std::shared_ptr<NODE> NewNode(NODE* parent, std::u16string_view name, bool directory, UINT64 attribute) {
  const EFI_TIME now = Now();
  auto node = std::make_shared<NODE>(NODE{std::u16string(name), directory, {}, attribute, now, now, parent, {}});
  if (directory) node->Attribute |= EFI_FILE_DIRECTORY;
  parent->Children.push_back(node);
  return node;
}

std::vector<std::u16string_view> Components(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(kSeparator, start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Walks `path` from `from` (the root for an absolute path); the last component is left in
// *last unresolved, with its directory in *directory.
bool WalkToParent(const VOLUME& volume, std::shared_ptr<NODE> from, std::u16string_view path,
                  std::shared_ptr<NODE>* directory, std::u16string* last) {
  std::shared_ptr<NODE> at = !path.empty() && path[0] == kSeparator ? volume.Root : from;
  std::vector<std::u16string_view> parts = Components(path);
  last->clear();
  // A final . or .. names no entry to look up or create, so it stays in parts and is walked,
  // leaving last empty. For \EFI\BOOT\A.EFI the walk covers EFI and BOOT, and last is A.EFI.
  if (!parts.empty() && parts.back() != u"." && parts.back() != u"..") {
    *last = std::u16string(parts.back());
    parts.pop_back();
  }
  for (std::u16string_view part : parts) {
    if (part == u".") continue;
    if (part == u"..") {
      // Fails at the root, and also in a directory that has been deleted, since neither has a
      // parent.
      if (!at->Parent) return false;
      NODE* up = at->Parent;
      // The back pointer is raw, so the owning pointer is fetched from the grandparent's list; the
      // root is in no list and comes from the volume.
      at = up->Parent ? Child(*up->Parent, up->Name) : volume.Root;
      continue;
    }
    at = Child(*at, part);
    if (!at || !at->Directory) return false;
  }
  *directory = at;
  return true;
}

UINTN InfoSize(const NODE& node) { return SIZE_OF_EFI_FILE_INFO + (node.Name.size() + 1) * sizeof(CHAR16); }

void FillInfo(const NODE& node, EFI_FILE_INFO* info) {
  info->Size = InfoSize(node);
  info->FileSize = node.Data.size();
  info->PhysicalSize = (node.Data.size() + PlatformFileSystems::kBlockSize - 1) / PlatformFileSystems::kBlockSize *
                       PlatformFileSystems::kBlockSize;
  info->CreateTime = node.Created;
  info->LastAccessTime = node.Modified;
  info->ModificationTime = node.Modified;
  info->Attribute = node.Attribute;
  memcpy(info->FileName, node.Name.c_str(), (node.Name.size() + 1) * sizeof(CHAR16));
}

EFI_STATUS Answer(const void* data, UINTN needed, UINTN* size, void* buffer) {
  // The size is tested before the buffer, so the usual first call with size 0 and a null buffer
  // learns the size needed.
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!buffer) return EFI_INVALID_PARAMETER;
  memcpy(buffer, data, needed);
  *size = needed;
  return EFI_SUCCESS;
}

// --- File protocol

EFI_STATUS EFIAPI FileOpen(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** opened, const CHAR16* name, UINT64 mode,
                           UINT64 attributes) {
  OPEN_FILE& file = Systems().Of(self, "Open");
  if (!opened || !name) return EFI_INVALID_PARAMETER;
  if (mode != EFI_FILE_MODE_READ && mode != kReadWrite && mode != (kReadWrite | EFI_FILE_MODE_CREATE))
    return EFI_INVALID_PARAMETER;
  if (attributes & ~EFI_FILE_VALID_ATTR) return EFI_INVALID_PARAMETER;
  if (!file.Node->Directory && name[0] != kSeparator) return EFI_NOT_FOUND;
  std::shared_ptr<NODE> directory;
  std::u16string last;
  if (!WalkToParent(*file.Volume, file.Node, name, &directory, &last)) return EFI_NOT_FOUND;
  // An empty last means the path named its starting point, the root or a final . or .. step, so
  // the directory itself is opened.
  std::shared_ptr<NODE> node = last.empty() ? directory : Child(*directory, last);
  if (!node) {
    if (!(mode & EFI_FILE_MODE_CREATE)) return EFI_NOT_FOUND;
    // Creating a node counts as a write, but opening an existing one for writing does not. Once
    // validated, attributes matter only on this branch.
    EFI_STATUS status;
    if (!Systems().TakeWrite(*file.Volume, &status)) return status;
    node = NewNode(directory.get(), last, (attributes & EFI_FILE_DIRECTORY) != 0, attributes);
  } else if ((mode & EFI_FILE_MODE_WRITE) && file.Volume->ReadOnly) {
    return EFI_WRITE_PROTECTED;
  } else if ((mode & EFI_FILE_MODE_WRITE) && (node->Attribute & EFI_FILE_READ_ONLY)) {
    return EFI_ACCESS_DENIED;
  }
  OPEN_FILE* result = Systems().Open(file.Volume, node, mode);
  if (!result) return EFI_OUT_OF_RESOURCES;
  *opened = &result->Protocol;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileClose(EFI_FILE_PROTOCOL* self) {
  Systems().Close(&Systems().Of(self, "Close"));
  return EFI_SUCCESS;
}

// Delete always closes the handle; a failure to delete is only a warning.
EFI_STATUS EFIAPI FileDelete(EFI_FILE_PROTOCOL* self) {
  OPEN_FILE& file = Systems().Of(self, "Delete");
  const std::shared_ptr<NODE> node = file.Node;
  EFI_STATUS status = EFI_WARN_DELETE_FAILURE;
  EFI_STATUS refused;
  // The root, a handle opened only for reading and a directory with entries cannot be deleted.
  // These are tested before TakeWrite, so they do not use up a counted write.
  const bool deletable =
      node->Parent && (file.Mode & EFI_FILE_MODE_WRITE) && (!node->Directory || node->Children.empty());
  if (deletable && Systems().TakeWrite(*file.Volume, &refused)) {
    std::erase_if(node->Parent->Children, [&node](const auto& child) { return child == node; });
    // Other handles still hold the node and can go on reading its data; as it now has no parent, a
    // second Delete through one of them gives the warning.
    node->Parent = nullptr;
    status = EFI_SUCCESS;
  }
  Systems().Close(&file);
  return status;
}

EFI_STATUS EFIAPI FileRead(EFI_FILE_PROTOCOL* self, UINTN* size, void* buffer) {
  OPEN_FILE& file = Systems().Of(self, "Read");
  if (!size) return EFI_INVALID_PARAMETER;
  const NODE& node = *file.Node;
  if (node.Directory) {
    // For a directory, Position is an index into Children and each read returns one entry; success
    // with a size of 0 marks the end. A buffer that is too small leaves Position alone, so the
    // retry gets the same entry.
    if (file.Position >= node.Children.size()) {
      *size = 0;
      return EFI_SUCCESS;
    }
    const NODE& entry = *node.Children[file.Position];
    const UINTN needed = InfoSize(entry);
    if (*size < needed) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    if (!buffer) return EFI_INVALID_PARAMETER;
    FillInfo(entry, static_cast<EFI_FILE_INFO*>(buffer));
    *size = needed;
    ++file.Position;
    return EFI_SUCCESS;
  }
  // Standing exactly at the end is no error: the read succeeds with 0 bytes. With 10 bytes of
  // data, Position 8 and a size of 4, count is 2 and Position becomes 10.
  if (file.Position > node.Data.size()) return EFI_DEVICE_ERROR;
  const UINTN count = std::min<UINTN>(*size, node.Data.size() - file.Position);
  if (count && !buffer) return EFI_INVALID_PARAMETER;
  if (count) memcpy(buffer, node.Data.data() + file.Position, count);
  file.Position += count;
  *size = count;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileWrite(EFI_FILE_PROTOCOL* self, UINTN* size, const void* buffer) {
  OPEN_FILE& file = Systems().Of(self, "Write");
  if (!size || (*size && !buffer)) return EFI_INVALID_PARAMETER;
  NODE& node = *file.Node;
  if (node.Directory) return EFI_UNSUPPORTED;
  if (!(file.Mode & EFI_FILE_MODE_WRITE)) return EFI_ACCESS_DENIED;
  EFI_STATUS status;
  // Comes before the space check, so a write that finds the volume full still counts for
  // FailNthWrite. Both failures set *size to 0, as nothing was stored.
  if (!Systems().TakeWrite(*file.Volume, &status)) {
    *size = 0;
    return status;
  }
  const UINT64 end = file.Position + *size;
  // Only bytes past the present end need room: 100 bytes of data, Position 90 and a size of 30
  // give an end of 120 and a growth of 20.
  const UINT64 growth = end > node.Data.size() ? end - node.Data.size() : 0;
  if (PlatformFileSystems::Used(*file.Volume->Root) + growth > file.Volume->Capacity) {
    *size = 0;
    return EFI_VOLUME_FULL;
  }
  // When Position lies past the old end, resize fills the gap with zeros; growth has already
  // counted that gap.
  if (end > node.Data.size()) node.Data.resize(end);
  if (*size) memcpy(node.Data.data() + file.Position, buffer, *size);
  file.Position = end;
  node.Modified = Now();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileGetPosition(EFI_FILE_PROTOCOL* self, UINT64* position) {
  OPEN_FILE& file = Systems().Of(self, "GetPosition");
  if (!position) return EFI_INVALID_PARAMETER;
  if (file.Node->Directory) return EFI_UNSUPPORTED;
  *position = file.Position;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSetPosition(EFI_FILE_PROTOCOL* self, UINT64 position) {
  OPEN_FILE& file = Systems().Of(self, "SetPosition");
  // A directory can only be read again from its start.
  if (file.Node->Directory) {
    if (position != 0) return EFI_UNSUPPORTED;
    file.Position = 0;
    return EFI_SUCCESS;
  }
  // All ones means the end of the file. Other values are not checked against it: from past the end
  // a read fails with EFI_DEVICE_ERROR, while a write extends the file.
  file.Position = position == kEndOfFile ? file.Node->Data.size() : position;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileGetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN* size, void* buffer) {
  OPEN_FILE& file = Systems().Of(self, "GetInfo");
  if (!type || !size) return EFI_INVALID_PARAMETER;
  const VOLUME& volume = *file.Volume;
  if (*type == EFI_FILE_INFO_ID) {
    std::vector<UINT8> info(InfoSize(*file.Node));
    FillInfo(*file.Node, reinterpret_cast<EFI_FILE_INFO*>(info.data()));
    return Answer(info.data(), info.size(), size, buffer);
  }
  const UINTN labelBytes = (volume.Label.size() + 1) * sizeof(CHAR16);
  if (*type == EFI_FILE_SYSTEM_INFO_ID) {
    std::vector<UINT8> info(SIZE_OF_EFI_FILE_SYSTEM_INFO + labelBytes);
    auto* record = reinterpret_cast<EFI_FILE_SYSTEM_INFO*>(info.data());
    record->Size = info.size();
    record->ReadOnly = volume.ReadOnly;
    record->VolumeSize = volume.Capacity;
    // PutFile ignores the capacity, so a volume may hold more than it. The cap then gives 0
    // instead of wrapping: a capacity of 1000 with 1200 used reports 0 free.
    record->FreeSpace = volume.Capacity - std::min(volume.Capacity, PlatformFileSystems::Used(*volume.Root));
    record->BlockSize = PlatformFileSystems::kBlockSize;
    memcpy(info.data() + SIZE_OF_EFI_FILE_SYSTEM_INFO, volume.Label.c_str(), labelBytes);
    return Answer(info.data(), info.size(), size, buffer);
  }
  if (*type == EFI_FILE_SYSTEM_VOLUME_LABEL_ID) return Answer(volume.Label.c_str(), labelBytes, size, buffer);
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FileSetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN size, const void* buffer) {
  OPEN_FILE& file = Systems().Of(self, "SetInfo");
  if (!type || !buffer) return EFI_INVALID_PARAMETER;
  NODE& node = *file.Node;
  if (*type == EFI_FILE_INFO_ID) {
    if (size < SIZE_OF_EFI_FILE_INFO + sizeof(CHAR16)) return EFI_BAD_BUFFER_SIZE;
    const auto* info = static_cast<const EFI_FILE_INFO*>(buffer);
    const std::u16string name(
        info->FileName,
        std::u16string_view(info->FileName, (size - SIZE_OF_EFI_FILE_INFO) / sizeof(CHAR16)).find(u'\0'));
    if (name.empty() || name.find(kSeparator) != std::u16string::npos) return EFI_INVALID_PARAMETER;
    if (((info->Attribute & EFI_FILE_DIRECTORY) != 0) != node.Directory) return EFI_ACCESS_DENIED;
    if (!(file.Mode & EFI_FILE_MODE_WRITE)) return EFI_ACCESS_DENIED;
    if (!node.Parent && !SameName(name, node.Name)) return EFI_ACCESS_DENIED;
    // A new name must be free among the siblings, which keeps Child unambiguous. A change of case
    // alone skips the lookup, since Child would find the node itself.
    if (node.Parent && !SameName(name, node.Name) && Child(*node.Parent, name)) return EFI_ACCESS_DENIED;
    if (node.Directory && info->FileSize != node.Data.size()) return EFI_ACCESS_DENIED;
    EFI_STATUS status;
    if (!Systems().TakeWrite(*file.Volume, &status)) return status;
    node.Name = name;
    node.Attribute = info->Attribute;
    node.Data.resize(info->FileSize);
    node.Modified = Now();
    return EFI_SUCCESS;
  }
  if (*type == EFI_FILE_SYSTEM_INFO_ID || *type == EFI_FILE_SYSTEM_VOLUME_LABEL_ID) {
    EFI_STATUS status;
    if (!Systems().TakeWrite(*file.Volume, &status)) return status;
    const UINTN offset = *type == EFI_FILE_SYSTEM_INFO_ID ? SIZE_OF_EFI_FILE_SYSTEM_INFO : 0;
    if (size < offset + sizeof(CHAR16)) return EFI_BAD_BUFFER_SIZE;
    const auto* label = reinterpret_cast<const CHAR16*>(static_cast<const UINT8*>(buffer) + offset);
    file.Volume->Label =
        std::u16string(label, std::u16string_view(label, (size - offset) / sizeof(CHAR16)).find(u'\0'));
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FileFlush(EFI_FILE_PROTOCOL* self) {
  OPEN_FILE& file = Systems().Of(self, "Flush");
  if (!(file.Mode & EFI_FILE_MODE_WRITE)) return EFI_ACCESS_DENIED;
  EFI_STATUS status;
  // There is no buffered data to write out, but the flush counts as a write, so FailNthWrite can
  // make it fail.
  return Systems().TakeWrite(*file.Volume, &status) ? EFI_SUCCESS : status;
}

EFI_STATUS EFIAPI OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root) {
  Platform::Current().Events().RequireTplAtMost(kFileTpl, "OpenVolume");
  if (!root) return EFI_INVALID_PARAMETER;
  // Works only because Protocol is the first member of VOLUME, which Add asserts.
  auto* volume = reinterpret_cast<VOLUME*>(self);
  OPEN_FILE* file = Systems().Open(volume, volume->Root, volume->ReadOnly ? EFI_FILE_MODE_READ : kReadWrite);
  if (!file) return EFI_OUT_OF_RESOURCES;
  *root = &file->Protocol;
  return EFI_SUCCESS;
}

}  // namespace

PlatformFileSystems::~PlatformFileSystems() = default;

UINT64 PlatformFileSystems::Used(const NODE& node) {
  UINT64 used = node.Data.size();
  for (const auto& child : node.Children) used += Used(*child);
  return used;
}

const VOLUME* PlatformFileSystems::Find(EFI_HANDLE handle) const {
  for (const auto& volume : volumes_)
    if (volume->Handle == handle) return volume.get();
  PlatformFail("%p is no file system volume of this platform", handle);
}

EFI_HANDLE PlatformFileSystems::Add(std::u16string_view label, std::span<const UINT8> devicePath, UINT64 capacity,
                                    bool readOnly) {
  auto volume = std::make_unique<VOLUME>();
  static_assert(offsetof(VOLUME, Protocol) == 0);
  volume->Protocol = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION, OpenVolume};
  volume->Label = label;
  const EFI_TIME now = Now();
  volume->Root = std::make_shared<NODE>(NODE{u"", true, {}, EFI_FILE_DIRECTORY, now, now, nullptr, {}});
  volume->Capacity = capacity;
  volume->ReadOnly = readOnly;
  if (devicePath.empty()) {
    // Without a given path the volume gets a vendor node followed by an end node. nextVolume_ goes
    // into the first GUID field, so such volumes have distinct paths. The lengths are stored low
    // byte first.
    struct {
      VENDOR_DEVICE_PATH Vendor;
      EFI_DEVICE_PATH_PROTOCOL End;
    } path = {{{DevicePathType::Hardware, HardwareSubType::Vendor, {sizeof(VENDOR_DEVICE_PATH), 0}},
               {static_cast<UINT32>(kVendorPathBase + nextVolume_++)}},
              {DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}}};
    const auto* bytes = reinterpret_cast<const UINT8*>(&path);
    volume->DevicePath.assign(bytes, bytes + sizeof(path));
  } else {
    volume->DevicePath.assign(devicePath.begin(), devicePath.end());
  }
  // The installed pointers reach into the volume, so it must stay at its heap address and its
  // DevicePath must not be resized afterwards. Moving the unique_ptr into volumes_ keeps both in
  // place.
  EFI_HANDLE handle = nullptr;
  if (Platform::Current().Handles().InstallMultiple(&handle,
                                                    {{&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, &volume->Protocol},
                                                     {&EFI_DEVICE_PATH_PROTOCOL_GUID, volume->DevicePath.data()}}))
    PlatformFail("the file system volume could not be installed");
  volume->Handle = handle;
  volumes_.push_back(std::move(volume));
  return handle;
}

// Creates missing directories on the way and replaces the data of an existing file. It bypasses
// TakeWrite, so it works on read-only volumes and does not count as a write. Unlike in
// WalkToParent, . and .. are taken as plain names.
void PlatformFileSystems::PutFile(EFI_HANDLE handle, std::u16string_view path, std::span<const UINT8> data) {
  const VOLUME* volume = Find(handle);
  std::vector<std::u16string_view> parts = Components(path);
  if (parts.empty()) PlatformFail("PutFile: an empty path");
  NODE* at = volume->Root.get();
  for (UINTN i = 0; i + 1 < parts.size(); ++i) {
    std::shared_ptr<NODE> next = Child(*at, parts[i]);
    if (!next) next = NewNode(at, parts[i], true, 0);
    if (!next->Directory) PlatformFail("PutFile: a file stands where a directory should be");
    at = next.get();
  }
  std::shared_ptr<NODE> file = Child(*at, parts.back());
  if (!file) file = NewNode(at, parts.back(), false, EFI_FILE_ARCHIVE);
  file->Data.assign(data.begin(), data.end());
}

std::optional<std::vector<UINT8>> PlatformFileSystems::File(EFI_HANDLE handle, std::u16string_view path) const {
  const VOLUME* volume = Find(handle);
  std::shared_ptr<NODE> directory;
  std::u16string last;
  if (!WalkToParent(*volume, volume->Root, path, &directory, &last)) return std::nullopt;
  const std::shared_ptr<NODE> node = Child(*directory, last);
  if (!node || node->Directory) return std::nullopt;
  return node->Data;
}

// Names come in the order the entries were added. A missing path and a plain file give an empty
// list, just like an empty directory.
std::vector<std::u16string> PlatformFileSystems::List(EFI_HANDLE handle, std::u16string_view path) const {
  const VOLUME* volume = Find(handle);
  std::shared_ptr<NODE> directory;
  std::u16string last;
  std::vector<std::u16string> names;
  if (!WalkToParent(*volume, volume->Root, path, &directory, &last)) return names;
  const std::shared_ptr<NODE> node = last.empty() ? directory : Child(*directory, last);
  if (!node || !node->Directory) return names;
  for (const auto& child : node->Children) names.push_back(child->Name);
  return names;
}

void PlatformFileSystems::FailNthWrite(UINT64 nth, EFI_STATUS status) {
  // nth counts from now: after 5 writes, 2 sets failAt_ to 7, so the second write from here fails.
  // 0 cancels a pending failure.
  failAt_ = nth ? writes_ + nth : 0;
  failStatus_ = status;
}

// Sets *status only when it refuses. Attempts on a read-only volume are not counted, and a planned
// failure clears itself, so it hits one write only.
bool PlatformFileSystems::TakeWrite(const VOLUME& volume, EFI_STATUS* status) {
  if (volume.ReadOnly) {
    *status = EFI_WRITE_PROTECTED;
    return false;
  }
  ++writes_;
  if (failAt_ && writes_ == failAt_) {
    failAt_ = 0;
    *status = failStatus_;
    return false;
  }
  return true;
}

OPEN_FILE* PlatformFileSystems::Open(VOLUME* volume, std::shared_ptr<NODE> node, UINT64 mode) {
  if (!Platform::Current().Memory().TakeAllocation()) return nullptr;
  auto file = std::make_unique<OPEN_FILE>();
  static_assert(offsetof(OPEN_FILE, Protocol) == 0);
  file->Protocol = EFI_FILE_PROTOCOL{EFI_FILE_PROTOCOL_REVISION,
                                     FileOpen,
                                     FileClose,
                                     FileDelete,
                                     FileRead,
                                     FileWrite,
                                     FileGetPosition,
                                     FileSetPosition,
                                     FileGetInfo,
                                     FileSetInfo,
                                     FileFlush};
  file->Volume = volume;
  file->Node = std::move(node);
  file->Mode = mode;
  OPEN_FILE* raw = file.get();
  files_[&raw->Protocol] = std::move(file);
  return raw;
}

// Looks the caller's pointer up instead of casting it, so a closed or foreign pointer ends the
// test before anything is read through it.
OPEN_FILE& PlatformFileSystems::Of(EFI_FILE_PROTOCOL* file, const char* service) {
  Platform::Current().Events().RequireTplAtMost(kFileTpl, service);
  const auto found = files_.find(file);
  if (found != files_.end()) return *found->second;
  if (closed_.count(file)) PlatformFail("%s(%p): the file was closed", service, static_cast<void*>(file));
  PlatformFail("%s(%p): not a file", service, static_cast<void*>(file));
}

void PlatformFileSystems::Close(OPEN_FILE* file) {
  const auto found = files_.find(&file->Protocol);
  // The record is kept rather than freed, so a later file cannot get its address and late use is
  // still recognised as use of a closed file.
  closed_[found->first] = std::move(found->second);
  files_.erase(found);
}
