// The board's second driver, dispatched from the board's volume after the first: it publishes
// the expansion card's forms (its image's HII resource) with their Config Access protocol.
#include "board/driver2/card_forms.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  void* list = nullptr;
  EFI_STATUS status = gBS->HandleProtocol(gImageHandle, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, &list);
  if (!EFI_ERROR(status)) status = CardFormsInstall(static_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list));
  DebugPrint(DebugLevel::Info, "card: forms published: %r\n", status);
  return status;
}
