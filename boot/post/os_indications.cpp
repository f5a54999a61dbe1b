#include "boot/post/post_hooks.h"
#include "core/post/boot_flow.h"
#include "core/post/post_screen.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT64 EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x0000000000000001;
constexpr UINT32 kBootServiceRuntime = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kNonVolatileBootServiceRuntime = EFI_VARIABLE_NON_VOLATILE | kBootServiceRuntime;
constexpr UINTN kPostAreaColumns = 80;
constexpr UINTN kPostAreaRows = 24;

void ResetPostMessageArea() {
  gPostAreaRight = kPostAreaColumns;
  gPostAreaBottom = kPostAreaRows;
  gPostAreaTop = gPostAreaLeft = 0;
  gPostCursorRow = gPostCursorColumn = 0;
}

}  // namespace

// The operating system asks for setup through bit 0 of OsIndications: that becomes a BootFlow
// request for this boot and the bit is cleared.
UINTN HandleOsIndications() {
  ResetPostMessageArea();
  UINT64 supported = EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  gRT->SetVariable(u"OsIndicationsSupported", &EFI_GLOBAL_VARIABLE_GUID, kBootServiceRuntime, sizeof(supported),
                   &supported);

  UINT64 indications = 0;
  UINT32 attributes = 0;
  UINTN size = sizeof(indications);
  if (EFI_ERROR(gRT->GetVariable(u"OsIndications", &EFI_GLOBAL_VARIABLE_GUID, &attributes, &size, &indications)) ||
      size != sizeof(indications)) {
    indications = 0;
    gRT->SetVariable(u"OsIndications", &EFI_GLOBAL_VARIABLE_GUID, kNonVolatileBootServiceRuntime, sizeof(indications),
                     &indications);
    return 0;
  }
  if (!(indications & EFI_OS_INDICATIONS_BOOT_TO_FW_UI)) return 0;
  UINT32 bootFlow = BootFlow::EnterSetupFromOs;
  gRT->SetVariable(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(bootFlow),
                   &bootFlow);
  indications &= ~EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  gRT->SetVariable(u"OsIndications", &EFI_GLOBAL_VARIABLE_GUID, attributes, sizeof(indications), &indications);
  return 0;
}
