#include "core/browser/front_end.h"

#include "runtime/debug.h"

const SETUP_FRONT_END* gSetupFrontEnd = nullptr;

EFI_STATUS UiStartFrontEnd(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  if (!gSetupFrontEnd || !gSetupFrontEnd->Start) {
    DebugPrint(DebugLevel::Warn, "setup: this driver has no front end to show setup with\n");
    return EFI_UNSUPPORTED;
  }
  return gSetupFrontEnd->Start(imageHandle, systemTable);
}

EFI_STATUS UiEnterGraphicalSetup() {
  if (!gSetupFrontEnd || !gSetupFrontEnd->EnterGraphicalSetup) return EFI_UNSUPPORTED;
  return gSetupFrontEnd->EnterGraphicalSetup();
}
