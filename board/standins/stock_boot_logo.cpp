#include "board/standins/stock_boot_logo.h"

#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/acpi_sdt.h"
#include "uefi/protocol/acpi_table.h"

namespace {

constexpr UINT32 kBgrtSignature = 0x54524742;  // "BGRT"

}  // namespace

EFI_STATUS RemoveStockBootLogoTables() {
  void* sdtInterface = nullptr;
  void* tableInterface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_ACPI_SDT_PROTOCOL_GUID, nullptr, &sdtInterface)) ||
      EFI_ERROR(gBS->LocateProtocol(&EFI_ACPI_TABLE_PROTOCOL_GUID, nullptr, &tableInterface))) {
    DebugPrint(DebugLevel::Info, "board: the ACPI tables cannot be listed\n");
    return EFI_NOT_FOUND;
  }
  auto* sdt = static_cast<EFI_ACPI_SDT_PROTOCOL*>(sdtInterface);
  auto* tables = static_cast<EFI_ACPI_TABLE_PROTOCOL*>(tableInterface);
  UINTN removed = 0;
  for (UINTN index = 0;;) {
    EFI_ACPI_SDT_HEADER* table = nullptr;
    EFI_ACPI_TABLE_VERSION version = 0;
    UINTN key = 0;
    if (EFI_ERROR(sdt->GetAcpiTable(index, &table, &version, &key))) break;
    // Removing a table moves the later ones down by one.
    if (table->Signature == kBgrtSignature && !EFI_ERROR(tables->UninstallAcpiTable(tables, key))) {
      ++removed;
      continue;
    }
    ++index;
  }
  DebugPrint(DebugLevel::Info, "board: removed %u boot-logo tables of the stock boot manager\n",
             static_cast<UINT32>(removed));
  return EFI_SUCCESS;
}
