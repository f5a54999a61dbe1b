// Service Binding protocol (UEFI 2.10): the shape shared by every network
// service binding; each service installs it under its own GUID.
#pragma once

#include "uefi/base.h"

struct EFI_SERVICE_BINDING_PROTOCOL {
  // *ChildHandle null makes a new handle; otherwise the protocol is added to that handle.
  EFI_STATUS(EFIAPI* CreateChild)(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* ChildHandle);
  EFI_STATUS(EFIAPI* DestroyChild)(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE ChildHandle);
};
static_assert(sizeof(EFI_SERVICE_BINDING_PROTOCOL) == 16);
