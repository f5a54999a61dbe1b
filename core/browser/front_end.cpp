#include "core/variables/setup_front_end.h"
#include "runtime/debug.h"

const SETUP_FRONT_END* gSetupFrontEnd = nullptr;
UINTN gUiCurrentPage = 0;

EFI_STATUS UiStartFrontEnd(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  if (gSetupFrontEnd == nullptr) {
    DebugPrint(DebugLevel::Warn, "setup: this driver has no front end to show setup with\n");
    return EFI_UNSUPPORTED;
  }
  return gSetupFrontEnd->Start(imageHandle, systemTable);
}

EFI_STATUS UiEnterGraphicalSetup() {
  return gSetupFrontEnd != nullptr ? gSetupFrontEnd->EnterGraphicalSetup() : EFI_UNSUPPORTED;
}

EFI_STATUS UiSelectGraphicsMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics) {
  return gSetupFrontEnd != nullptr ? gSetupFrontEnd->SelectGraphicsMode(graphics) : EFI_UNSUPPORTED;
}

EFI_STATUS UiConfirmPageAction(UINTN) {
  return gSetupFrontEnd != nullptr ? gSetupFrontEnd->ConfirmPageAction() : EFI_UNSUPPORTED;
}

void UiRebindDynamicPages() {
  if (gSetupFrontEnd != nullptr) gSetupFrontEnd->RebindDynamicPages();
}
