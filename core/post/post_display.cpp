#include "core/post/post_display.h"

#include "core/post/boot_flow.h"
#include "core/post/post_status.h"

UINT8 gPostTextAttribute = 0x07;
UINT8 gPostMessagesEnabled = 1;
PROGRESS_BAR* gProgressBar = nullptr;

namespace {

// The members that the driver does not offer yet refuse with EFI_UNSUPPORTED, which every caller
// of this protocol already handles as "not shown".

EFI_STATUS EFIAPI PostPrintMessage(const CHAR16*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostPrintMessageEx(const CHAR16*, UINTN) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostPrintGraphicsText(const CHAR16*, UINTN, UINTN, UINT32, EFI_GRAPHICS_OUTPUT_BLT_PIXEL,
                                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI PostShowMessageBox(const CHAR16*, const CHAR16*, UINT32, UINT8*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostSwitchToTextScreen() { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostSetCursor(UINTN, UINTN) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostGetCursor(UINTN*, UINTN*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostCreateProgressBar(UINTN, UINTN, UINTN, UINTN, UINTN) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostStepProgressBar() { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostShowInfoBox(const CHAR16*, const CHAR16*, UINTN, EFI_EVENT*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PostShowMenu(EFI_HII_HANDLE, UINT16, UINT16, POST_MENU_ITEM*, UINT16, UINT16*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI PostShowMessageBoxEx(const CHAR16*, const CHAR16*, const CHAR16*, UINT32, UINT8, const UINT16*,
                                       UINT16, const POST_HOT_KEY*, UINT16, UINT8*, POST_HOT_KEY*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI PostShowProgressBox(UINT8, const CHAR16*, const CHAR16*, const CHAR16*, UINTN, void**,
                                      POST_HOT_KEY*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI PostShowTextBox(EFI_HII_HANDLE, UINT16, TEXT_BOX_FIELD*, UINT16, TEXT_BOX_CHECK) {
  return EFI_UNSUPPORTED;
}

UINTN EFIAPI PostGetStatus(void*, void*, void*, void*) { return gPostStatus; }

EFI_STATUS EFIAPI PostSetAttribute(UINT8 attribute) {
  gPostTextAttribute = attribute;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PostGetAttribute(UINT8* attribute) {
  if (attribute) *attribute = gPostTextAttribute;
  return EFI_SUCCESS;
}

}  // namespace

POST_DISPLAY_PROTOCOL gPostDisplayProtocol = {
    RunBootFlow,           PostPrintMessage,       PostPrintMessageEx,   PostPrintGraphicsText,
    PostShowMessageBox,    PostSwitchToTextScreen, PostSetCursor,        PostGetCursor,
    PostCreateProgressBar, PostStepProgressBar,    PostGetStatus,        PostShowInfoBox,
    PostSetAttribute,      PostShowMenu,           PostShowMessageBoxEx, PostShowProgressBox,
    PostGetAttribute,      PostShowTextBox,
};
