#include "core/browser/browser_context.h"

bool gInBrowserCallback = false;
bool gInConfigRouting = false;
EFI_HII_HANDLE gCallbackHiiHandle = nullptr;
UINT32 gCallbackVarIndex = 0;

namespace {

struct CALLBACK_CONTEXT {
  EFI_HII_HANDLE HiiHandle;
  UINT32 VarIndex;
};

CALLBACK_CONTEXT gContextStack[kCallbackContextDepth];
// Pushes, including those beyond the stack's depth that were made current without a slot.
UINTN gContextDepth = 0;

void MakeCurrent() {
  if (gContextDepth == 0) {
    gCallbackHiiHandle = nullptr;
    gCallbackVarIndex = 0;
    return;
  }
  // Above the stack's depth the deepest context that has a slot answers.
  const UINTN top = gContextDepth <= kCallbackContextDepth ? gContextDepth - 1 : kCallbackContextDepth - 1;
  gCallbackHiiHandle = gContextStack[top].HiiHandle;
  gCallbackVarIndex = gContextStack[top].VarIndex;
}

}  // namespace

void BrowserContextSwitch(EFI_HII_HANDLE handle, UINT32 variableIndex) {
  if (handle) {
    if (gContextDepth < kCallbackContextDepth) gContextStack[gContextDepth] = {handle, variableIndex};
    ++gContextDepth;
    gCallbackHiiHandle = handle;
    gCallbackVarIndex = variableIndex;
    return;
  }
  if (gContextDepth) --gContextDepth;
  MakeCurrent();
}
