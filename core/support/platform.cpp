#include "core/support/platform.h"

#include "runtime/efi_globals.h"

INTN ByteCompare(const void* a, const void* b, UINTN length) {
  const auto* x = static_cast<const UINT8*>(a);
  const auto* y = static_cast<const UINT8*>(b);
  for (UINTN i = 0; i < length; ++i) {
    if (x[i] != y[i]) return static_cast<INT8>(x[i] - y[i]);
  }
  return 0;
}

void* ConfigTableFind(const EFI_GUID* guid) {
  for (UINTN i = 0; i < gST->NumberOfTableEntries; ++i) {
    if (gST->ConfigurationTable[i].VendorGuid == *guid) return gST->ConfigurationTable[i].VendorTable;
  }
  return nullptr;
}

EFI_STATUS StatusCodeReport(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value) {
  static EFI_STATUS_CODE_PROTOCOL* statusCode = nullptr;
  if (!statusCode) {
    void* found = nullptr;
    const EFI_STATUS status = gBS->LocateProtocol(&EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID, nullptr, &found);
    if (status != EFI_SUCCESS) return status;
    statusCode = static_cast<EFI_STATUS_CODE_PROTOCOL*>(found);
  }
  return statusCode->ReportStatusCode(type, value, 0, nullptr, nullptr);
}

EFI_STATUS HobNextUefiCapsule(const EFI_HOB_GENERIC_HEADER** hob) {
  if (!hob || !*hob) return EFI_INVALID_PARAMETER;
  const EFI_HOB_GENERIC_HEADER* at = *hob;
  for (;;) {
    // A record shorter than its header would be read again and again.
    if (at->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || at->HobLength < sizeof(EFI_HOB_GENERIC_HEADER)) {
      return EFI_NOT_FOUND;
    }
    at = reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(reinterpret_cast<const UINT8*>(at) + at->HobLength);
    if (at->HobType == EFI_HOB_TYPE_UEFI_CAPSULE) {
      *hob = at;
      return EFI_SUCCESS;
    }
  }
}

EFI_STATUS SignalProtocolGuid(const EFI_GUID* guid) {
  EFI_HANDLE handle = nullptr;
  if (gBS->InstallProtocolInterface(&handle, guid, EFI_NATIVE_INTERFACE, nullptr) == EFI_SUCCESS) {
    gBS->UninstallProtocolInterface(handle, guid, nullptr);
  }
  return EFI_SUCCESS;
}
