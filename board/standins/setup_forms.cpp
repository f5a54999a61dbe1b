#include "board/standins/setup_forms.h"

#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/hii_database.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/runtime_services.h"

namespace {

// Vendor of the default-store variables that setup reads its defaults from.
constexpr EFI_GUID kDefaultStoreVariableGuid = {
    0x4599D26F, 0x1A11, 0x49B8, {0xB9, 0x1F, 0x85, 0x87, 0x45, 0xCF, 0xF8, 0x24}};

// Raw files of the board's volume (board/CMakeLists.txt names them).
constexpr EFI_GUID kStdDefaultsFile = {0x9E3B5F21, 0x6A4C, 0x4D8E, {0xB1, 0x72, 0x3C, 0x5D, 0x8A, 0x0F, 0x14, 0x6B}};
constexpr EFI_GUID kMfgDefaultsFile = {0x2C7D9A43, 0x0B8E, 0x4F15, {0x9A, 0x36, 0xE4, 0x51, 0x7C, 0x2B, 0x88, 0xD9}};

struct DefaultStore {
  const CHAR16* Variable;
  const EFI_GUID* File;
};

constexpr DefaultStore kDefaultStores[] = {
    {u"StdDefaults", &kStdDefaultsFile},
    {u"MfgDefaults", &kMfgDefaultsFile},
};

// The stores describe this build's forms, so they live only for this boot.
constexpr UINT32 kDefaultStoreAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

EFI_STATUS OpenBoardVolume(EFI_FIRMWARE_VOLUME2_PROTOCOL** volume) {
  void* image = nullptr;
  EFI_STATUS status = gBS->HandleProtocol(gImageHandle, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &image);
  if (EFI_ERROR(status)) return status;
  const EFI_HANDLE device = static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(image)->DeviceHandle;
  void* interface = nullptr;
  status = gBS->HandleProtocol(device, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &interface);
  *volume = static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(interface);
  return status;
}

EFI_STATUS InstallDefaultStore(EFI_FIRMWARE_VOLUME2_PROTOCOL* volume, const DefaultStore& store) {
  void* data = nullptr;
  UINTN size = 0;
  EFI_FV_FILETYPE type = 0;
  EFI_FV_FILE_ATTRIBUTES attributes = 0;
  UINT32 authentication = 0;
  EFI_STATUS status = volume->ReadFile(volume, store.File, &data, &size, &type, &attributes, &authentication);
  if (EFI_ERROR(status)) return status;
  status = gRT->SetVariable(store.Variable, &kDefaultStoreVariableGuid, kDefaultStoreAttributes, size, data);
  gBS->FreePool(data);
  return status;
}

}  // namespace

EFI_STATUS PublishSetupForms() {
  void* list = nullptr;
  EFI_STATUS status = gBS->HandleProtocol(gImageHandle, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, &list);
  if (!EFI_ERROR(status)) {
    void* database = nullptr;
    status = gBS->LocateProtocol(&EFI_HII_DATABASE_PROTOCOL_GUID, nullptr, &database);
    if (!EFI_ERROR(status)) {
      auto* hii = static_cast<EFI_HII_DATABASE_PROTOCOL*>(database);
      EFI_HII_HANDLE handle = nullptr;
      status = hii->NewPackageList(hii, static_cast<EFI_HII_PACKAGE_LIST_HEADER*>(list), gImageHandle, &handle);
    }
  }
  DebugPrint(DebugLevel::Info, "board: setup forms published: %r\n", status);
  return status;
}

EFI_STATUS InstallDefaultStores() {
  EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
  EFI_STATUS status = OpenBoardVolume(&volume);
  for (const DefaultStore& store : kDefaultStores) {
    if (EFI_ERROR(status)) break;
    status = InstallDefaultStore(volume, store);
  }
  DebugPrint(DebugLevel::Info, "board: default stores installed: %r\n", status);
  return status;
}
