// ACPI System Description Table protocol (PI 1.8, volume 5, 9.1): the installed ACPI tables,
// each with the key that the ACPI Table protocol uninstalls it by.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_ACPI_SDT_PROTOCOL_GUID = {
    0xEB97088E, 0xCFDF, 0x49C6, {0xBE, 0x4B, 0xD9, 0x06, 0xA5, 0xB2, 0x0E, 0x86}};

#pragma pack(push, 1)
struct EFI_ACPI_SDT_HEADER {
  UINT32 Signature;
  UINT32 Length;
  UINT8 Revision;
  UINT8 Checksum;
  CHAR8 OemId[6];
  CHAR8 OemTableId[8];
  UINT32 OemRevision;
  UINT32 CreatorId;
  UINT32 CreatorRevision;
};
#pragma pack(pop)
static_assert(sizeof(EFI_ACPI_SDT_HEADER) == 36);

using EFI_ACPI_TABLE_VERSION = UINT32;

// Only the first member is declared with its arguments; the others are not called.
struct EFI_ACPI_SDT_PROTOCOL {
  EFI_ACPI_TABLE_VERSION AcpiVersion;
  // The table at Index (from 0) of every installed table; EFI_NOT_FOUND past the last.
  EFI_STATUS(EFIAPI* GetAcpiTable)
  (UINTN Index, EFI_ACPI_SDT_HEADER** Table, EFI_ACPI_TABLE_VERSION* Version, UINTN* TableKey);
  void* RegisterNotify;
  void* Open;
  void* OpenSdt;
  void* Close;
  void* GetChild;
  void* GetOption;
  void* SetOption;
  void* FindPath;
};
static_assert(sizeof(EFI_ACPI_SDT_PROTOCOL) == 80);
