#include "boot/platform/platform_handlers.h"
#include "core/post/boot_logo.h"
#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/acpi_table.h"

namespace {

EFI_ACPI_TABLE_PROTOCOL* AcpiTables() {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_ACPI_TABLE_PROTOCOL_GUID, nullptr, &interface))) return nullptr;
  return static_cast<EFI_ACPI_TABLE_PROTOCOL*>(interface);
}

}  // namespace

// The firmware keeps its own copy of an installed table, so the changed status reaches the
// operating system only by installing the table again.
void InvalidateBgrtStatus() {
  if (!gBgrtTable) return;
  const UINT8 status = gBgrtTable[kBgrtStatusOffset];
  gBgrtTable[kBgrtStatusOffset] = 0;
  gBgrtTable[kBgrtChecksumOffset] = static_cast<UINT8>(gBgrtTable[kBgrtChecksumOffset] + status);
  EFI_ACPI_TABLE_PROTOCOL* acpi = AcpiTables();
  if (!acpi || EFI_ERROR(acpi->UninstallAcpiTable(acpi, gBgrtTableKey))) return;
  gBgrtTableKey = 0;
  acpi->InstallAcpiTable(acpi, gBgrtTable, kBgrtTableSize, &gBgrtTableKey);
}

void RemoveBgrtTable() {
  if (!gBgrtTable) return;
  EFI_ACPI_TABLE_PROTOCOL* acpi = AcpiTables();
  if (!acpi || EFI_ERROR(acpi->UninstallAcpiTable(acpi, gBgrtTableKey))) return;
  const auto* table = reinterpret_cast<const BGRT_TABLE*>(gBgrtTable);
  FreePool(reinterpret_cast<void*>(static_cast<UINTN>(table->ImageAddress)));
  FreePoolAndClear(&gBgrtTable);
  gBgrtTableKey = 0;
}
