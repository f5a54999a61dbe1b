// Images that tests register in memory: LoadImage finds them by device path or by their
// bytes, StartImage calls their entry point, Exit returns from StartImage. Each loaded image
// gets a handle with the Loaded Image and Loaded Image Device Path protocols.
#pragma once

#include <setjmp.h>

#include <memory>
#include <span>
#include <vector>

#include "uefi/protocol/loaded_image.h"
#include "uefi/system_table.h"

enum class PlatformImageKind : UINT8 { Application, BootServiceDriver };

struct PLATFORM_IMAGE_START {
  EFI_HANDLE Image;
  EFI_STATUS Status;  // what StartImage returned
};

class PlatformImages {
 public:
  PlatformImages() = default;
  PlatformImages(const PlatformImages&) = delete;
  PlatformImages& operator=(const PlatformImages&) = delete;
  ~PlatformImages();

  // --- for tests
  // LoadImage of a device path equal to `path` (a whole path, as LoadImage receives it).
  void RegisterFile(const EFI_DEVICE_PATH_PROTOCOL* path, EFI_IMAGE_ENTRY_POINT entry,
                    PlatformImageKind kind = PlatformImageKind::Application);
  // LoadImage of a source buffer with these bytes.
  void RegisterBuffer(std::span<const UINT8> bytes, EFI_IMAGE_ENTRY_POINT entry,
                      PlatformImageKind kind = PlatformImageKind::Application);
  const std::vector<PLATFORM_IMAGE_START>& Starts() const { return starts_; }
  bool IsLoaded(EFI_HANDLE image) const;
  // Installs the loaded image protocols for the product itself (no entry point is run).
  EFI_HANDLE AddRunningImage(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* filePath);
  EFI_LOADED_IMAGE_PROTOCOL* LoadedImage(EFI_HANDLE image);
  // Points an image's DeviceHandle and FilePath elsewhere, as if it had been loaded from there.
  void SetSource(EFI_HANDLE image, EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* filePath);

  // --- the services
  EFI_STATUS Load(BOOLEAN bootPolicy, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path, const void* source,
                  UINTN sourceSize, EFI_HANDLE* image);
  EFI_STATUS Start(EFI_HANDLE image, UINTN* exitDataSize, CHAR16** exitData);
  EFI_STATUS Exit(EFI_HANDLE image, EFI_STATUS status, UINTN exitDataSize, CHAR16* exitData);
  EFI_STATUS Unload(EFI_HANDLE image);

 private:
  struct REGISTERED {
    std::vector<UINT8> Path;  // whole device path, end node included; empty for a buffer
    std::vector<UINT8> Bytes;
    EFI_IMAGE_ENTRY_POINT Entry;
    PlatformImageKind Kind;
  };
  struct EXIT_POINT {
    jmp_buf Buffer;
  };
  struct LOADED {
    EFI_HANDLE Handle;
    EFI_LOADED_IMAGE_PROTOCOL Protocol;
    std::vector<UINT8> FilePath;
    std::vector<UINT8> WholePath;
    EFI_IMAGE_ENTRY_POINT Entry;
    PlatformImageKind Kind;
    bool Started;
    std::unique_ptr<EXIT_POINT> ExitTo;
    EFI_STATUS ExitStatus;
    UINTN ExitDataSize;
    CHAR16* ExitData;
  };
  LOADED* Find(EFI_HANDLE image);
  EFI_HANDLE Install(std::unique_ptr<LOADED> loaded);
  void Remove(EFI_HANDLE image);

  std::vector<REGISTERED> registered_;
  std::vector<std::unique_ptr<LOADED>> loaded_;
  std::vector<PLATFORM_IMAGE_START> starts_;
  std::vector<LOADED*> running_;  // started images whose entry point has not returned, innermost last
};
