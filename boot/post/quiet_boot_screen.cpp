#include "boot/platform/platform_handlers.h"
#include "boot/platform_hooks/edid_mode.h"
#include "boot/post/post_hooks.h"
#include "core/hii/hii_strings.h"
#include "core/post/boot_logo.h"
#include "core/post/post_display.h"
#include "core/post/post_screen.h"
#include "core/startup/console_arrival.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "resources/string_ids.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/platform/oem_badging.h"

namespace {

constexpr EFI_GUID kQuietBootLogoFile = {0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
constexpr EFI_GUID kLargeScreenLogoFile = {
    0x88EAB212, 0xC64F, 0x4DE0, {0xB8, 0x3C, 0x0D, 0xBE, 0x61, 0x4E, 0xEA, 0xCC}};

// From this size on the screen counts as large: its own logo, and no prompt.
constexpr UINTN kLargeScreenWidth = 3840;
constexpr UINTN kLargeScreenHeight = 2160;

constexpr UINTN kPasswordRecordDisplayModeOffset = 80;
constexpr UINT8 kDisplayModeFromEdid = 2;

// The enter-setup prompt, centred 60 pixels above the bottom of the screen.
constexpr UINTN kPromptOffsetY = 60;
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kPromptColour = {0x98, 0x98, 0x98, 0};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBlack = {0, 0, 0, 0};

bool RecordAsksForEdidMode() {
  UINTN size = 0;
  const PoolPtr<UINT8> record(static_cast<UINT8*>(GetPasswordVariable(&size)));
  return record && size > kPasswordRecordDisplayModeOffset &&
         record.Get()[kPasswordRecordDisplayModeOffset] == kDisplayModeFromEdid;
}

bool IsLargeScreen() {
  UINTN w = 0, h = 0;
  GopGetResolution(&w, &h);
  return w >= kLargeScreenWidth || h >= kLargeScreenHeight;
}

// Clears the screen, then draws a logo file of the volumes while bounds are tracked.
EFI_STATUS DrawLogoFile(const EFI_GUID& file, UINT32 mode) {
  void* image = nullptr;
  UINTN size = 0;
  const EFI_STATUS read = ReadFvRawSectionFromAnyVolume(&file, &image, &size);
  if (EFI_ERROR(read)) return read;
  const PoolPtr<void> logo(image);
  GopClearScreen();
  gLogoBoundsState = 1;
  UINTN width = 0, height = 0;
  const EFI_STATUS status = LogoDrawImage(logo.Get(), size, mode, 0, 0, TRUE, &width, &height);
  UINTN screenWidth = 0, screenHeight = 0;
  GopGetResolution(&screenWidth, &screenHeight);
  DebugPrint(DebugLevel::Info, "post: logo %ux%u on a screen of %ux%u: %r\n", static_cast<UINT32>(width),
             static_cast<UINT32>(height), static_cast<UINT32>(screenWidth), static_cast<UINT32>(screenHeight), status);
  return status;
}

// Every image of every badging instance, each where its attribute and coordinates put it.
bool DrawBadgingImages() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_OEM_BADGING_PROTOCOL_GUID, nullptr, &count, &handles))) {
    return true;
  }
  const PoolPtr<EFI_HANDLE> handleBuffer(handles);
  bool drawn = true;
  for (UINTN i = 0; i < count; ++i) {
    void* interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_OEM_BADGING_PROTOCOL_GUID, &interface))) continue;
    auto* badging = static_cast<EFI_OEM_BADGING_PROTOCOL*>(interface);
    UINT32 instance = 0;
    for (;;) {
      EFI_BADGING_FORMAT format = EfiBadgingFormatUnknown;
      UINT8* data = nullptr;
      UINTN size = 0, x = 0, y = 0;
      EFI_BADGING_DISPLAY_ATTRIBUTE attribute = EfiBadgingDisplayAttributeCenter;
      if (EFI_ERROR(badging->GetImage(badging, &instance, &format, &data, &size, &attribute, &x, &y))) break;
      const PoolPtr<UINT8> image(data);
      UINTN width = 0, height = 0;
      if (EFI_ERROR(LogoDrawImage(image.Get(), size, attribute, x, y, FALSE, &width, &height))) drawn = false;
    }
  }
  return drawn;
}

// The drawn logos as the boot-logo table's image, where they lie on the screen.
void PublishDrawnLogo() {
  UINT8* bmp = LogoCaptureAsBmp();
  if (!bmp) return;
  UINTN x = 0, y = 0, width = 0, height = 0;
  LogoTrackBounds(&x, &y, &width, &height, FALSE);
  BgrtPublish(reinterpret_cast<UINTN>(bmp), static_cast<UINT32>(x), static_cast<UINT32>(y), TRUE);
  if (!gBgrtTable) FreePool(bmp);
  DebugPrint(DebugLevel::Info, "post: boot-logo table %a for %ux%u at (%u, %u)\n",
             gBgrtTable ? "published" : "not published", static_cast<UINT32>(width), static_cast<UINT32>(height),
             static_cast<UINT32>(x), static_cast<UINT32>(y));
}

void ShowEnterSetupPrompt() {
  const PoolPtr<CHAR16> prompt(HiiLoadString(kOwnStrings, STR_QUIET_BOOT_PROMPT, nullptr));
  if (!prompt) return;
  gPostDisplayProtocol.PostPrintGraphicsText(prompt.Get(), 0, kPromptOffsetY, LOGO_BOTTOM_CENTRE, kPromptColour,
                                             kBlack);
}

}  // namespace

UINTN DrawPostScreen() {
  UINT32 mode = LOGO_CENTRE;
  gLogoKeepMode = 0;
  if (RecordAsksForEdidMode()) {
    gLogoKeepMode = 1;
    SetGraphicsModeFromEdid();
    mode = LOGO_TOP_CENTRE;
  }
  bool drawn = !EFI_ERROR(DrawLogoFile(kQuietBootLogoFile, mode));
  if (drawn) {
    drawn = DrawBadgingImages();
  } else {
    gQuietBootActive = 0;  // the text POST screen shows the messages instead
  }
  gLogoBoundsState = 0;
  if (drawn) {
    if (gLogoKeepMode) PublishDrawnLogo();
    if (!IsLargeScreen()) ShowEnterSetupPrompt();
  }
  if (gGraphicsOutput) GopGetResolution(&gLogoScreenWidth, &gLogoScreenHeight);
  return 0;
}

UINTN DrawLargeScreenLogo() {
  if (!gQuietBootActive || !IsLargeScreen()) return 0;
  gLogoKeepMode = 0;
  DrawLogoFile(kLargeScreenLogoFile, LOGO_BOTTOM_CENTRE);
  gLogoBoundsState = 0;
  return 0;
}
