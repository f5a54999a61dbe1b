// Firmware volumes in memory behind the Firmware Volume 2 protocol (PI 1.8, volume 3): the
// test hands over the bytes of a volume (as tools/fv.py builds them); the platform checks the
// volume header, every file header and its checksums and the section lengths before it
// installs anything, and answers ReadFile, ReadSection and GetNextFile from them.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "uefi/protocol/firmware_volume2.h"

class PlatformVolumes {
 public:
  PlatformVolumes() = default;
  PlatformVolumes(const PlatformVolumes&) = delete;
  PlatformVolumes& operator=(const PlatformVolumes&) = delete;

  // --- for tests
  // Checks the volume and installs Firmware Volume 2 and a device path (a firmware-volume
  // node with the volume's name) on a new handle. EFI_VOLUME_CORRUPTED names a volume that
  // fails a check; nothing is installed then.
  EFI_STATUS Add(std::span<const UINT8> bytes, EFI_HANDLE* handle);
  // Makes the product's image look loaded from `file` of the volume on `volume`: its
  // DeviceHandle becomes the volume's handle and its FilePath the file's PIWG node. With a
  // package list, it is installed on the image handle as the image loader installs the HII
  // resource of an image.
  void BindImage(EFI_HANDLE image, EFI_HANDLE volume, const EFI_GUID& file, std::span<const UINT8> packageList = {});

  // --- the services
  struct FV_FILE {
    EFI_GUID Name;
    EFI_FV_FILETYPE Type;
    EFI_FFS_FILE_ATTRIBUTES Attributes;
    std::span<const UINT8> Data;  // the file after its header
  };
  struct VOLUME {
    EFI_FIRMWARE_VOLUME2_PROTOCOL Protocol;  // first: the services find the volume from This
    std::vector<UINT8> Bytes;
    std::vector<FV_FILE> Files;
    std::vector<UINT8> DevicePath;
    EFI_HANDLE Handle;
  };
  static VOLUME& Of(const EFI_FIRMWARE_VOLUME2_PROTOCOL* protocol);

 private:
  std::vector<std::unique_ptr<VOLUME>> volumes_;
  std::vector<std::vector<UINT8>> packageLists_;
};
