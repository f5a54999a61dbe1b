#include "boot/secure_boot/setup_hooks.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

namespace {

constexpr EFI_GUID UPDATE_COUNT_VARIABLE_GUID = {
    0x81C76078, 0xBFDE, 0x4368, {0x97, 0x90, 0x57, 0x09, 0x14, 0xC0, 0x1A, 0x65}};
constexpr const CHAR16 kUpdateCountName[] = u"SetUpdateCountVar";

}  // namespace

// Other drivers tell from the count that setup saved settings since they last looked.
UINTN IncrementUpdateCount() {
  UINT32 count = 0;
  UINTN size = sizeof(count);
  if (EFI_ERROR(gRT->GetVariable(kUpdateCountName, &UPDATE_COUNT_VARIABLE_GUID, nullptr, &size, &count)) ||
      size != sizeof(count)) {
    count = 0;
  }
  ++count;
  gRT->SetVariable(kUpdateCountName, &UPDATE_COUNT_VARIABLE_GUID,
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                   sizeof(count), &count);
  return 0;
}
