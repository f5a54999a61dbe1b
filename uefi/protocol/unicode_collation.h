// Unicode Collation 2 protocol (UEFI 2.10): case-insensitive comparison and FAT
// name conversion for a language.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_UNICODE_COLLATION_PROTOCOL2_GUID = {
    0xA4C751FC, 0x23AE, 0x4C3E, {0x92, 0xE9, 0x49, 0x64, 0xCF, 0x63, 0xF3, 0x49}};

struct EFI_UNICODE_COLLATION_PROTOCOL {
  // <0, 0 or >0, ignoring case.
  INTN(EFIAPI* StriColl)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* Str1, const CHAR16* Str2);
  // Pattern takes '*', '?' and [set] wildcards.
  BOOLEAN(EFIAPI* MetaiMatch)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* String, const CHAR16* Pattern);
  void(EFIAPI* StrLwr)(EFI_UNICODE_COLLATION_PROTOCOL* This, CHAR16* Str);
  void(EFIAPI* StrUpr)(EFI_UNICODE_COLLATION_PROTOCOL* This, CHAR16* Str);
  void(EFIAPI* FatToStr)(EFI_UNICODE_COLLATION_PROTOCOL* This, UINTN FatSize, const CHAR8* Fat, CHAR16* String);
  // TRUE when a character had to be replaced.
  BOOLEAN(EFIAPI* StrToFat)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* String, UINTN FatSize, CHAR8* Fat);
  CHAR8* SupportedLanguages;  // RFC 4646 tags separated by ';'.
};
static_assert(sizeof(EFI_UNICODE_COLLATION_PROTOCOL) == 56);
