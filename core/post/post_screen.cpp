#include "core/post/post_screen.h"

#include "core/hii/language_list.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_logo.h"
#include "core/post/post_display.h"
#include "core/post/post_message_area.h"
#include "core/post/post_status.h"
#include "core/post/version_strings.h"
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
constexpr UINTN kNoLogoRows = 0;
// A text cell of the POST screen in pixels.
constexpr UINTN kCellWidth = 8;
constexpr UINTN kCellHeight = 19;
// Without a mode the console can report, it is taken to be this size.
constexpr UINTN kFallbackColumns = 80;
constexpr UINTN kFallbackRows = 24;

// The record's display-mode byte: non-zero selects the quiet-boot screen.
constexpr UINTN kPasswordRecordDisplayModeOffset = 80;

// The small logo above the POST messages.
constexpr EFI_GUID POST_IMAGE_FILE = {0x63819805, 0x67BB, 0x46EF, {0xAA, 0x8D, 0x15, 0x24, 0xA1, 0x9A, 0x01, 0xE4}};

constexpr UINTN kSignOnLineCapacity = 160;

void SetConsoleMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode) {
  if (gConsoleControl) gConsoleControl->SetMode(gConsoleControl, mode);
}

// The console's current mode in cells; 80 x 24 when it cannot say.
void ConsoleSize(UINTN* columns, UINTN* rows) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST->ConOut;
  const INT32 mode = out->Mode ? out->Mode->Mode : 0;
  if (EFI_ERROR(out->QueryMode(out, static_cast<UINTN>(mode), columns, rows))) {
    *columns = kFallbackColumns;
    *rows = kFallbackRows;
  }
}

bool ConsoleLargerThanScreen(UINTN columns, UINTN rows) {
  return columns > PostScreenColumns() && rows > PostScreenRows();
}

bool QuietBootChosen() {
  UINTN size = 0;
  const PoolPtr<UINT8> record(static_cast<UINT8*>(GetPasswordVariable(&size)));
  return record && size > kPasswordRecordDisplayModeOffset && record.Get()[kPasswordRecordDisplayModeOffset] != 0;
}

// The console may be smaller than the text screen (the messages written so far are re-laid for
// it) or larger (its mode is set to the screen's, unless the logo screen follows).
void FitScreenToConsole() {
  if (!gST->ConOut) return;
  UINTN columns = 0, rows = 0;
  ConsoleSize(&columns, &rows);
  if (columns < PostScreenColumns() && rows < PostScreenRows()) {
    PostRepackColumns(columns);
    PostAdoptScreenSize(columns, rows);
  } else if (ConsoleLargerThanScreen(columns, rows) && !gQuietBootActive) {
    TuiSetConsoleMode();
  }
}

// The version line opens the POST messages.
void WriteSignOnLine() {
  CHAR16 line[kSignOnLineCapacity] = {};
  FormatSignOnLine(line, kSignOnLineCapacity - 2);
  if (line[0] == 0) return;
  UINTN length = 0;
  while (line[length]) ++length;
  line[length] = u'\r';
  line[length + 1] = u'\n';
  PostWriteText(line, TRUE);
}

void ShowQuietBootScreen() {
  gPostStatus = POST_STATUS_QUIET_BOOT_SCREEN;
  SetConsoleMode(EfiConsoleControlScreenGraphics);
  HookInvoke(HOOK_QUIET_BOOT_SCREEN, DrawPostScreen);
  if (gProgressBar) {
    gProgressBar->Drawable = 1;
    if (gProgressBar->Created) gPostDisplayProtocol.PostStepProgressBar();
  }
}

// The small logo at the top-left corner of the text area, which is centred on the screen; the
// number of text rows it covers.
UINTN DrawSmallLogo() {
  UINTN w = 0, h = 0;
  GopGetResolution(&w, &h);
  void* image = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadFvRawSectionFromAnyVolume(&POST_IMAGE_FILE, &image, &size))) return kNoLogoRows;
  const PoolPtr<void> logo(image);
  const UINTN textWidth = PostScreenColumns() * kCellWidth, textHeight = PostScreenRows() * kCellHeight;
  const UINTN x = w > textWidth ? (w - textWidth) / 2 : 0;
  const UINTN y = h > textHeight ? (h - textHeight) / 2 : 0;
  UINTN width = 0, height = 0;
  const EFI_STATUS status = LogoDrawImage(logo.Get(), size, LOGO_AT_OFFSET, x, y, FALSE, &width, &height);
  InvalidateBgrtStatus();
  if (EFI_ERROR(status)) return kNoLogoRows;
  return (height + kCellHeight - 1) / kCellHeight;
}

}  // namespace

EFI_STATUS GopGetResolution(UINTN* width, UINTN* height) {
  *width = *height = 0;
  if (!gGraphicsOutput || !gGraphicsOutput->Mode || !gGraphicsOutput->Mode->Info) return EFI_SUCCESS;
  *width = gGraphicsOutput->Mode->Info->HorizontalResolution;
  *height = gGraphicsOutput->Mode->Info->VerticalResolution;
  return EFI_SUCCESS;
}

void PostScreenInit() {
  void* consoleControl = nullptr;
  if (gBS->LocateProtocol(&EFI_CONSOLE_CONTROL_PROTOCOL_GUID, nullptr, &consoleControl) == EFI_SUCCESS) {
    gConsoleControl = static_cast<EFI_CONSOLE_CONTROL_PROTOCOL*>(consoleControl);
  }
  LoadLanguageList();
  gQuietBootActive = QuietBootChosen() ? 1 : 0;
  FitScreenToConsole();
  WriteSignOnLine();
  const bool logoScreen = gGraphicsOutput && gQuietBootActive;
  if (logoScreen) ShowQuietBootScreen();
  if (gST->ConOut) {
    // A logo screen whose logo could not be drawn gives way to the text POST screen.
    if (!logoScreen || !gQuietBootActive) {
      GopClearScreen();
      InvalidateBgrtStatus();
      PostScreenRedraw();
    }
    HookInvoke(HOOK_POST_SCREEN_READY, nullptr);
  }
}

void PostScreenRedraw() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST->ConOut;
  if (!out) return;
  if (gPostStatus <= POST_STATUS_FRONT_END_RUNNING) gPostStatus = POST_STATUS_TEXT_SCREEN;
  SetConsoleMode(EfiConsoleControlScreenText);
  UINTN columns = 0, rows = 0;
  ConsoleSize(&columns, &rows);
  if (ConsoleLargerThanScreen(columns, rows)) TuiSetConsoleMode();
  // Cleared before the logo is drawn: clearing a graphics console wipes its pixels too.
  out->EnableCursor(out, FALSE);
  out->SetAttribute(out, kPostTextAttribute);
  out->ClearScreen(out);
  if (gPostStatus > POST_STATUS_FRONT_END_RUNNING) {
    InvalidateBgrtStatus();
    return;
  }
  const UINTN logoRows = gGraphicsOutput ? DrawSmallLogo() : kNoLogoRows;
  PostSetAreaTop(logoRows);
  HookInvoke(HOOK_POST_SCREEN_DRAWN, nullptr);
}

EFI_GRAPHICS_OUTPUT_BLT_PIXEL* GopSaveScreen(UINTN* width, UINTN* height) {
  *width = *height = 0;
  UINTN w = 0, h = 0;
  GopGetResolution(&w, &h);
  if (!gQuietBootActive || !gGraphicsOutput || w == 0 || h == 0) return nullptr;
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
    GopGetResolution(&w, &h);
    if (gGraphicsOutput && (w != width || h != height)) GopSetNearestMode(width, height);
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
