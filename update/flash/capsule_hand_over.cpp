#include "update/flash/capsule_hand_over.h"

#include "core/support/platform.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/hob.h"
#include "uefi/runtime_services.h"

namespace {

const EFI_HOB_GENERIC_HEADER* HobList() {
  return static_cast<const EFI_HOB_GENERIC_HEADER*>(ConfigTableFind(&EFI_HOB_LIST_GUID));
}

EFI_GUID UpdateCapsuleGuid() {
  EFI_GUID guid = FLASH_DEFAULT_CAPSULE_GUID;
  EFI_GUID named{};
  UINTN size = sizeof(named);
  if (gRT->GetVariable(u"FwUpdCapGuid", &FLASH_CAPSULE_GUID_VARIABLE_GUID, nullptr, &size, &named) == EFI_SUCCESS &&
      size == sizeof(named)) {
    guid = named;
  }
  return guid;
}

// The update image inside one capsule HOB's data, when it holds one.
bool CapsuleImageOf(Bytes data, const EFI_GUID& capsuleGuid, Bytes* image) {
  ByteReader reader(data);
  const auto capsule = reader.Read<EFI_CAPSULE_HEADER>();
  if (reader.Ok() && capsule.CapsuleGuid == capsuleGuid) {
    if (capsule.HeaderSize < sizeof(EFI_CAPSULE_HEADER) || capsule.HeaderSize > data.size()) return false;
    data = data.subspan(capsule.HeaderSize);
  }
  const auto header = ByteReader(data).Read<FLASH_CAPSULE_FILE_HEADER>();
  if (data.empty() || data.size() < sizeof(header) || !(header.Guid == FLASH_CAPSULE_IMAGE_GUID) ||
      header.FileSize > data.size() || header.FileSize < sizeof(header)) {
    return false;
  }
  *image = data.first(header.FileSize);
  return true;
}

}  // namespace

bool FlashStripCapsuleHeader(const UINT8* file, UINTN size, const UINT8** image, UINTN* imageSize) {
  const Bytes whole(file, size);
  const auto header = ByteReader(whole).Read<FLASH_CAPSULE_FILE_HEADER>();
  const bool hasHeader = size > offsetof(FLASH_CAPSULE_FILE_HEADER, HeaderSize) && header.FileSize == size &&
                         header.Guid == FLASH_CAPSULE_IMAGE_GUID;
  if (!hasHeader) {
    *image = file;
    *imageSize = size;
    return true;
  }
  if (size < sizeof(header) || header.HeaderSize < sizeof(header) || header.HeaderSize >= size) return false;
  *image = file + header.HeaderSize;
  *imageSize = size - header.HeaderSize;
  return true;
}

UINT32 FlashBootMode() {
  const auto* first = HobList();
  if (!first || first->HobType != EFI_HOB_TYPE_HANDOFF || first->HobLength < sizeof(EFI_HOB_HANDOFF_INFO_TABLE)) {
    return BOOT_WITH_FULL_CONFIGURATION;
  }
  return reinterpret_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(first)->BootMode;
}

EFI_STATUS FlashFindCapsuleInHobs(const void** image, UINTN* size) {
  if (!image || !size) return EFI_INVALID_PARAMETER;
  const EFI_HOB_GENERIC_HEADER* hob = HobList();
  if (!hob) return EFI_NOT_FOUND;
  const EFI_GUID capsuleGuid = UpdateCapsuleGuid();
  while (HobNextUefiCapsule(&hob) == EFI_SUCCESS) {
    if (hob->HobLength < sizeof(EFI_HOB_UEFI_CAPSULE)) continue;
    const auto* capsule = reinterpret_cast<const EFI_HOB_UEFI_CAPSULE*>(hob);
    if (capsule->BaseAddress == 0 || capsule->Length == 0) continue;
    const Bytes data(reinterpret_cast<const UINT8*>(static_cast<UINTN>(capsule->BaseAddress)),
                     static_cast<UINTN>(capsule->Length));
    Bytes found;
    if (!CapsuleImageOf(data, capsuleGuid, &found)) continue;
    *image = found.data();
    *size = found.size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}
