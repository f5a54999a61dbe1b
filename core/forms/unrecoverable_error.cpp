#include "core/forms/app_data.h"
#include "core/post/post_display.h"
#include "runtime/efi_globals.h"

namespace {
constexpr UINTN kErrorBoxSeconds = 20;
}  // namespace

EFI_STATUS ShowUnrecoverableError(const CHAR16* message) {
  EFI_EVENT closeEvent = nullptr;
  if (gPostDisplayProtocol.PostShowInfoBox && !EFI_ERROR(gPostDisplayProtocol.PostShowInfoBox(
                                                  u" Unrecoverable Error", message, kErrorBoxSeconds, &closeEvent))) {
    return EFI_SUCCESS;
  }
  if (!gST || !gST->ConOut) return EFI_NOT_READY;
  return gST->ConOut->OutputString(gST->ConOut, message);
}
