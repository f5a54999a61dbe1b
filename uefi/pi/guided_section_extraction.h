// GUIDed section extraction protocol (PI 1.8, volume 3, section 3.2.2): one instance per
// SectionDefinitionGuid, installed under that GUID, that turns a GUID-defined section into the
// run of sections it encapsulates.
#pragma once

#include "uefi/base.h"

// Bits of the authentication status that an extraction reports.
constexpr UINT32 EFI_AUTH_STATUS_PLATFORM_OVERRIDE = 0x01;
constexpr UINT32 EFI_AUTH_STATUS_IMAGE_SIGNED = 0x02;
constexpr UINT32 EFI_AUTH_STATUS_NOT_TESTED = 0x04;
constexpr UINT32 EFI_AUTH_STATUS_TEST_FAILED = 0x08;

struct EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL {
  // InputSection is the whole GUID-defined section, header included. The output (the run of
  // sections it encapsulates) comes from pool, and the caller frees it.
  EFI_STATUS(EFIAPI* ExtractSection)
  (EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL* This, const void* InputSection, void** OutputBuffer, UINTN* OutputSize,
   UINT32* AuthenticationStatus);
};
static_assert(sizeof(EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL) == 8);
