#include "core/support/variables.h"

#include "core/support/pool.h"
#include "runtime/efi_globals.h"

EFI_STATUS ReadVariableAlloc(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* size, void** buffer) {
  if (!*buffer) *size = 0;
  EFI_STATUS status = gRT->GetVariable(name, guid, attributes, size, *buffer);
  if (status != EFI_BUFFER_TOO_SMALL) return status;

  FreePoolAndClear(buffer);
  *buffer = PoolAlloc(*size);
  if (!*buffer) return EFI_OUT_OF_RESOURCES;
  return gRT->GetVariable(name, guid, attributes, size, *buffer);
}

void* VarGetAllocated(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* size) {
  UINTN needed = 0;
  if (gRT->GetVariable(name, guid, attributes, &needed, nullptr) != EFI_BUFFER_TOO_SMALL) {
    *size = 0;
    return nullptr;
  }
  PoolPtr<void> buffer(PoolAllocZeroed(needed + 1));
  UINTN read = needed;
  if (!buffer || gRT->GetVariable(name, guid, attributes, &read, buffer.Get()) != EFI_SUCCESS) {
    *size = 0;
    return nullptr;
  }
  *size = read;
  return buffer.Release();
}
