#include "core/post/post_screen.h"

#include "core/hooks/hooks.h"
#include "core/post/post_message_area.h"
#include "core/post/post_status.h"
#include "core/startup/console_arrival.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/console_control.h"

UINT8 gQuietBootActive = 0;
UINTN gPostAreaTop = 0;
UINTN gPostAreaLeft = 0;
UINTN gPostAreaBottom = 31;  // clamped to the screen when the area is placed
UINTN gPostAreaRight = 100;
UINTN gPostCursorRow = 0;
UINTN gPostCursorColumn = 0;
UINT8 gPostAreaDefined = 0;

namespace {

constexpr UINTN kPostTextAttribute = 0x07;  // light grey on black
constexpr UINTN kNoLogoRows = 0;            // the small logo is not drawn yet

void SetConsoleMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode) {
  if (gConsoleControl) gConsoleControl->SetMode(gConsoleControl, mode);
}

bool GopResolution(UINTN* width, UINTN* height) {
  if (!gGraphicsOutput || !gGraphicsOutput->Mode || !gGraphicsOutput->Mode->Info) return false;
  *width = gGraphicsOutput->Mode->Info->HorizontalResolution;
  *height = gGraphicsOutput->Mode->Info->VerticalResolution;
  return true;
}

}  // namespace

void PostScreenInit() {
  void* consoleControl = nullptr;
  if (gBS->LocateProtocol(&EFI_CONSOLE_CONTROL_PROTOCOL_GUID, nullptr, &consoleControl) == EFI_SUCCESS) {
    gConsoleControl = static_cast<EFI_CONSOLE_CONTROL_PROTOCOL*>(consoleControl);
  }
  if (gST->ConOut) {
    GopClearScreen();
    InvalidateBgrtStatus();
    PostScreenRedraw();
  }
  HookInvoke(HOOK_POST_SCREEN_READY, nullptr);
}

void PostScreenRedraw() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST->ConOut;
  if (!out) return;
  if (gPostStatus <= POST_STATUS_FRONT_END_RUNNING) gPostStatus = POST_STATUS_TEXT_SCREEN;
  SetConsoleMode(EfiConsoleControlScreenText);
  out->EnableCursor(out, FALSE);
  out->SetAttribute(out, kPostTextAttribute);
  out->ClearScreen(out);
  if (gPostStatus > POST_STATUS_FRONT_END_RUNNING) {
    InvalidateBgrtStatus();
    return;
  }
  out->ClearScreen(out);
  out->EnableCursor(out, FALSE);
  PostSetAreaTop(kNoLogoRows);
  HookInvoke(HOOK_POST_SCREEN_DRAWN, nullptr);
}

EFI_GRAPHICS_OUTPUT_BLT_PIXEL* GopSaveScreen(UINTN* width, UINTN* height) {
  *width = *height = 0;
  UINTN w = 0, h = 0;
  if (!gQuietBootActive || !GopResolution(&w, &h)) return nullptr;
  auto* screen = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(PoolAlloc(w * h * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
  if (!screen) return nullptr;
  if (EFI_ERROR(gGraphicsOutput->Blt(gGraphicsOutput, screen, EfiBltVideoToBltBuffer, 0, 0, 0, 0, w, h, 0))) {
    FreePool(screen);
    return nullptr;
  }
  *width = w;
  *height = h;
  return screen;
}

void GopRestoreScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* screen, UINTN width, UINTN height) {
  if (screen) {
    SetConsoleMode(EfiConsoleControlScreenGraphics);
    UINTN w = 0, h = 0;
    if (GopResolution(&w, &h) && (w != width || h != height)) GopSetNearestMode(width, height);
    if (gGraphicsOutput)
      gGraphicsOutput->Blt(gGraphicsOutput, screen, EfiBltBufferToVideo, 0, 0, 0, 0, width, height, 0);
  }
  if (gST->ConOut && (!gQuietBootActive || !gGraphicsOutput)) {
    GopClearScreen();
    InvalidateBgrtStatus();
    PostScreenRedraw();
  }
  FreePool(screen);
}

void GopSetNearestMode(UINTN width, UINTN height) {
  if (!gGraphicsOutput || !gGraphicsOutput->Mode) return;
  UINT32 best = 0;
  UINT64 bestDistance = ~UINT64{0};
  for (UINT32 mode = 0; mode < gGraphicsOutput->Mode->MaxMode; ++mode) {
    UINTN infoSize = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    if (EFI_ERROR(gGraphicsOutput->QueryMode(gGraphicsOutput, mode, &infoSize, &info)) || !info) continue;
    const auto difference = [](UINTN a, UINTN b) { return a > b ? a - b : b - a; };
    const UINT64 distance =
        difference(width, info->HorizontalResolution) + difference(height, info->VerticalResolution);
    FreePool(info);
    if (distance <= bestDistance) {
      best = mode;
      bestDistance = distance;
    }
  }
  if (bestDistance != ~UINT64{0}) gGraphicsOutput->SetMode(gGraphicsOutput, best);
}
