// Storage volumes in memory behind Simple File System and File (UEFI 2.10, sections 13.4 and
// 13.5): a tree of directories and files per volume, names compared without regard to case as
// on FAT, time stamps from the wall clock, a capacity, and failure injection for writes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "uefi/protocol/simple_file_system.h"

class PlatformFileSystems {
 public:
  static constexpr UINT64 kDefaultCapacity = 64ull << 20;
  static constexpr UINT32 kBlockSize = 512;

  PlatformFileSystems() = default;
  PlatformFileSystems(const PlatformFileSystems&) = delete;
  PlatformFileSystems& operator=(const PlatformFileSystems&) = delete;
  ~PlatformFileSystems();

  // --- for tests
  // Installs Simple File System and the device path (a vendor node of its own when none is
  // given) on a new handle.
  EFI_HANDLE Add(std::u16string_view label, std::span<const UINT8> devicePath = {}, UINT64 capacity = kDefaultCapacity,
                 bool readOnly = false);
  // Files by path from the root ("\\dir\\name"); PutFile makes the directories on the way.
  void PutFile(EFI_HANDLE volume, std::u16string_view path, std::span<const UINT8> data);
  std::optional<std::vector<UINT8>> File(EFI_HANDLE volume, std::u16string_view path) const;
  std::vector<std::u16string> List(EFI_HANDLE volume, std::u16string_view directory) const;
  // The nth change from now (a write, a flush, a creation, a deletion, a SetInfo; 1 is the
  // next) fails with `status` and changes nothing.
  void FailNthWrite(UINT64 nth, EFI_STATUS status = EFI_DEVICE_ERROR);
  UINT64 WriteCount() const { return writes_; }
  UINTN OpenFileCount() const { return files_.size(); }

  struct NODE {
    std::u16string Name;
    bool Directory;
    std::vector<UINT8> Data;
    UINT64 Attribute;
    EFI_TIME Created;
    EFI_TIME Modified;
    NODE* Parent;
    std::vector<std::shared_ptr<NODE>> Children;
  };
  struct VOLUME {
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL Protocol;  // first: the services find the volume from This
    EFI_HANDLE Handle;
    std::u16string Label;
    std::shared_ptr<NODE> Root;
    UINT64 Capacity;
    bool ReadOnly;
    std::vector<UINT8> DevicePath;
  };
  struct OPEN_FILE {
    EFI_FILE_PROTOCOL Protocol;  // first, as above
    VOLUME* Volume;
    std::shared_ptr<NODE> Node;
    UINT64 Mode;
    UINT64 Position;  // for a directory, the index of the next entry
  };

  // --- for the services
  OPEN_FILE* Open(VOLUME* volume, std::shared_ptr<NODE> node, UINT64 mode);
  OPEN_FILE& Of(EFI_FILE_PROTOCOL* file, const char* service);
  void Close(OPEN_FILE* file);
  // False when the change must fail with *status (failure injection, a read-only volume).
  bool TakeWrite(const VOLUME& volume, EFI_STATUS* status);
  static UINT64 Used(const NODE& node);
  const VOLUME* Find(EFI_HANDLE handle) const;

 private:
  std::vector<std::unique_ptr<VOLUME>> volumes_;
  std::map<EFI_FILE_PROTOCOL*, std::unique_ptr<OPEN_FILE>> files_;
  // Closed files stay allocated, so that a use after Close is told from a use of a new file.
  std::map<EFI_FILE_PROTOCOL*, std::unique_ptr<OPEN_FILE>> closed_;
  UINT64 writes_ = 0;
  UINT64 failAt_ = 0;
  EFI_STATUS failStatus_ = EFI_DEVICE_ERROR;
  UINT64 nextVolume_ = 1;
};
