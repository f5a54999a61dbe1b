// Component Name protocol, the older form of Component Name 2 that takes ISO 639-2 language
// codes (UEFI 2.10).
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_COMPONENT_NAME_PROTOCOL_GUID = {
    0x107A772C, 0xD5E1, 0x11D4, {0x9A, 0x46, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

struct EFI_COMPONENT_NAME_PROTOCOL {
  EFI_STATUS(EFIAPI* GetDriverName)(EFI_COMPONENT_NAME_PROTOCOL* This, const CHAR8* Language, CHAR16** DriverName);
  EFI_STATUS(EFIAPI* GetControllerName)
  (EFI_COMPONENT_NAME_PROTOCOL* This, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle, const CHAR8* Language,
   CHAR16** ControllerName);
  CHAR8* SupportedLanguages;  // Three-letter codes, concatenated without separators.
};
static_assert(sizeof(EFI_COMPONENT_NAME_PROTOCOL) == 24);
