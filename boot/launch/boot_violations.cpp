#include "boot/launch/boot_launch.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_display.h"
#include "core/post/post_status.h"
#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "resources/string_ids.h"
#include "textui/message_box.h"
#include "textui/screen.h"

namespace {

constexpr UINT32 kViolationColorScheme = 4;

void ShowSecureBootViolation() {
  TuiSetConsoleMode();
  TuiClearScreen(kTuiBlankAttribute);
  const PoolPtr<CHAR16> title(HiiLoadString(kOwnStrings, STR_SECURE_BOOT_VIOLATION, nullptr));
  const PoolPtr<CHAR16> message(HiiLoadString(kOwnStrings, STR_SECURE_BOOT_VIOLATION_TEXT, nullptr));
  UINT8 selection = 0;
  gPostDisplayProtocol.PostShowMessageBoxEx(title.Get(), message.Get(), nullptr, kViolationColorScheme, TUI_BOX_OK,
                                            nullptr, 0, nullptr, 0, &selection, nullptr);
}

}  // namespace

void ShowLoadViolation(EFI_STATUS status) {
  if (status != EFI_SECURITY_VIOLATION && status != EFI_ACCESS_DENIED) return;
  const UINT64 savedStatus = gPostStatus;
  gPostStatus = POST_STATUS_FRONT_END_RUNNING;
  ShowSecureBootViolation();
  InvalidateBgrtStatus();
  gPostStatus = savedStatus;
}

void ShowBootViolation(EFI_STATUS status) {
  if (status == EFI_SECURITY_VIOLATION) ShowSecureBootViolation();
}
