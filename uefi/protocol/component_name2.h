// Component Name 2 protocol (UEFI 2.10, section 11.5): readable names of a driver and of the
// controllers it manages, in RFC 4646 languages.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_COMPONENT_NAME2_PROTOCOL_GUID = {
    0x6A7A5CFF, 0xE8D9, 0x4F70, {0xBA, 0xDA, 0x75, 0xAB, 0x30, 0x25, 0xCE, 0x14}};

// Names come back as pointers into the driver's own tables; the caller does not free them.
struct EFI_COMPONENT_NAME2_PROTOCOL {
  EFI_STATUS(EFIAPI* GetDriverName)(EFI_COMPONENT_NAME2_PROTOCOL* This, const CHAR8* Language, CHAR16** DriverName);
  // ChildHandle null asks for the controller's own name.
  EFI_STATUS(EFIAPI* GetControllerName)
  (EFI_COMPONENT_NAME2_PROTOCOL* This, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle, const CHAR8* Language,
   CHAR16** ControllerName);
  CHAR8* SupportedLanguages;  // RFC 4646 tags separated by ';'.
};
static_assert(sizeof(EFI_COMPONENT_NAME2_PROTOCOL) == 24);
