// Who the browser is talking to: the flags that let a driver reach the browser's data while its
// Config Access callback or a configuration call runs, and the stack of callback contexts that
// tells BrowserCallback which variable a driver means.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

// Set while a driver's Config Access callback runs.
extern bool gInBrowserCallback;
// Set while a configuration call to HII Config Routing or a driver runs.
extern bool gInConfigRouting;

// The current callback context: the form set whose driver is called and the variable of the
// question it was called for.
extern EFI_HII_HANDLE gCallbackHiiHandle;
extern UINT32 gCallbackVarIndex;

constexpr UINTN kCallbackContextDepth = 10;

// A non-null handle pushes (handle, variableIndex) and makes it current; null pops, and the
// context below becomes current again (none when the stack empties). A push beyond the stack's
// depth still becomes current; popping back to it answers the deepest context that has a slot.
void BrowserContextSwitch(EFI_HII_HANDLE handle, UINT32 variableIndex);

// Sets a flag for the scope and clears it afterwards only when it was clear before.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~FlagScope() {
    if (!was_) flag_ = false;
  }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool was_;
};
