#include "core/variables/config_string.h"

#include <cstring>

#include "core/hii/hii_strings.h"
#include "core/support/device_path.h"
#include "core/support/hex_text.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"

namespace {

constexpr CHAR16 kGuidKey[] = u"GUID=";
constexpr CHAR16 kNameKey[] = u"&NAME=";
constexpr CHAR16 kPathKey[] = u"&PATH=";
constexpr UINTN kKeyUnits = 5 + 6 + 6;

EFI_STATUS OwnerDevicePath(const SETUP_VARIABLE& record, const EFI_DEVICE_PATH_PROTOCOL** path) {
  EFI_STATUS status = HiiLocateProtocols();
  if (EFI_ERROR(status)) return status;
  EFI_HANDLE driver = nullptr;
  status =
      gHiiDatabase->GetPackageListHandle(gHiiDatabase, reinterpret_cast<EFI_HII_HANDLE>(record.HiiHandle), &driver);
  if (EFI_ERROR(status)) return status;
  void* interface = nullptr;
  status = gBS->HandleProtocol(driver, &EFI_DEVICE_PATH_PROTOCOL_GUID, &interface);
  if (EFI_ERROR(status)) return status;
  *path = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(interface);
  return EFI_SUCCESS;
}

// Copies a key and answers the end of the text.
CHAR16* Put(CHAR16* at, const CHAR16* key) {
  while (*key) *at++ = *key++;
  return at;
}

UINTN NameLength(const SETUP_VARIABLE& record) {
  UINTN length = 0;
  while (length < kVariableNameCharacters && record.Name[length]) ++length;
  return length;
}

}  // namespace

EFI_STATUS ConfigHdrBuild(const SETUP_VARIABLE& record, CHAR16** text, UINTN* size) {
  *text = nullptr;
  *size = 0;
  const EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  const EFI_STATUS status = OwnerDevicePath(record, &path);
  if (EFI_ERROR(status)) return status;
  const UINTN pathSize = DevicePathSize(path);
  const UINTN nameLength = NameLength(record);
  const UINTN units = kKeyUnits + 2 * sizeof(EFI_GUID) + 4 * nameLength + 2 * pathSize + 1;
  auto* out = static_cast<CHAR16*>(PoolAllocZeroed(units * sizeof(CHAR16)));
  if (!out) return EFI_OUT_OF_RESOURCES;

  CHAR16* at = Put(out, kGuidKey);
  BytesToHexTextLower(at, reinterpret_cast<const UINT8*>(&record.Guid), sizeof(EFI_GUID));
  at = Put(at + 2 * sizeof(EFI_GUID), kNameKey);
  for (UINTN i = 0; i < nameLength; ++i) {
    const UINT8 bigEndian[2] = {static_cast<UINT8>(record.Name[i] >> 8), static_cast<UINT8>(record.Name[i])};
    BytesToHexTextLower(at, bigEndian, sizeof(bigEndian));
    at += 4;
  }
  at = Put(at, kPathKey);
  BytesToHexTextLower(at, reinterpret_cast<const UINT8*>(path), pathSize);
  *text = out;
  *size = WideStrSize(out);
  return EFI_SUCCESS;
}
