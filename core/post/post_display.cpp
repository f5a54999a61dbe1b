#include "core/post/post_display.h"

#include "core/hii/hii_strings.h"
#include "core/post/boot_flow.h"
#include "core/post/boot_logo.h"
#include "core/post/post_message_area.h"
#include "core/post/post_override.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/post/text_dialogs.h"
#include "core/startup/console_arrival.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"

UINT8 gPostTextAttribute = 0x07;
UINT8 gPostMessagesEnabled = 1;
PROGRESS_BAR* gProgressBar = nullptr;

namespace {

// The graphics text of the quiet-boot screen is one text line high.
constexpr UINTN kTextLineHeight = 19;

constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBarBackground = {0x00, 0x00, 0x00, 0x00};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBarBorderAndFill = {0xC0, 0xC0, 0xC0, 0x00};
constexpr UINTN kBarBorderWidth = 2;
constexpr UINTN kPrintModeFullWidth = 1;

EFI_STATUS EFIAPI PostPrintMessage(const CHAR16* text) {
  if (!gPostMessagesEnabled) return EFI_UNSUPPORTED;
  if (!gST->ConOut) return EFI_NOT_READY;
  PostWriteText(text, TRUE);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PostPrintMessageEx(const CHAR16* text, UINTN mode) {
  if (!gPostMessagesEnabled) return EFI_UNSUPPORTED;
  if (!gST->ConOut) return EFI_NOT_READY;
  if (mode != kPrintModeFullWidth) return EFI_UNSUPPORTED;
  PostWriteText(text, FALSE);
  return EFI_SUCCESS;
}

// One line of text on the quiet-boot screen, placed like a logo.
EFI_STATUS EFIAPI PostPrintGraphicsText(const CHAR16* text, UINTN x, UINTN y, UINT32 mode,
                                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground,
                                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL background) {
  if (!gST->ConOut) return EFI_NOT_READY;
  FindConsoleGraphicsOutput();
  UINTN w = 0, h = 0;
  GopGetResolution(&w, &h);
  if (!gGraphicsOutput || w == 0 || h == 0 || !gQuietBootActive) return EFI_UNSUPPORTED;
  if (!text || text[0] == 0) return EFI_SUCCESS;
  UINTN width = 0, height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* image = nullptr;
  const EFI_STATUS status = StringToImage(text, foreground, background, &width, &image, &height);
  const PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> bitmap(image);
  if (EFI_ERROR(status)) return status;
  LogoBltAt(bitmap.Get(), mode, width, height < kTextLineHeight ? height : kTextLineHeight, x, y, width);
  return status;
}
// On the text POST screen the graphics under the box (the small logo) are kept and put back.
EFI_STATUS EFIAPI PostShowMessageBox(const CHAR16* title, const CHAR16* message, UINT32 boxType, UINT8* selection) {
  if (!gST->ConOut) return EFI_NOT_READY;
  if (!EFI_ERROR(PostOverrideBind())) return gPostOverride->ShowMessageBox(title, message, boxType, selection);
  UINTN width = 0, height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* screen = nullptr;
  if (gPostStatus == POST_STATUS_TEXT_SCREEN && gGraphicsOutput && gGraphicsOutput->Mode &&
      gGraphicsOutput->Mode->Info) {
    width = gGraphicsOutput->Mode->Info->HorizontalResolution;
    height = gGraphicsOutput->Mode->Info->VerticalResolution;
    screen = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(PoolAlloc(width * height * sizeof(*screen)));
    if (screen && EFI_ERROR(gGraphicsOutput->Blt(gGraphicsOutput, screen, EfiBltVideoToBltBuffer, 0, 0, 0, 0, width,
                                                 height, 0))) {
      FreePool(screen);
      screen = nullptr;
    }
  }
  const EFI_STATUS status = TuiShowMessageBoxTexts(title, message, static_cast<UINT8>(boxType), selection);
  if (screen) {
    gGraphicsOutput->Blt(gGraphicsOutput, screen, EfiBltBufferToVideo, 0, 0, 0, 0, width, height, 0);
    FreePool(screen);
  }
  return status;
}

EFI_STATUS EFIAPI PostSwitchToTextScreen() {
  if (!gPostMessagesEnabled || !gQuietBootActive) return EFI_UNSUPPORTED;
  FindConsoleGraphicsOutput();
  if (!gGraphicsOutput) return EFI_UNSUPPORTED;
  gQuietBootActive = 0;
  GopClearScreen();
  InvalidateBgrtStatus();
  const UINTN rows = PostScreenRows();
  PostFlushRows(0, gPostAreaBottom > rows - 1 ? gPostAreaBottom : rows - 1);
  PostScreenRedraw();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PostSetCursor(UINTN column, UINTN row) {
  if (column >= PostScreenColumns() || row >= PostScreenRows()) return EFI_UNSUPPORTED;
  gPostCursorColumn = column;
  gPostCursorRow = row;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PostGetCursor(UINTN* column, UINTN* row) {
  if (!column || !row) return EFI_INVALID_PARAMETER;
  const UINTN lastColumn = PostScreenColumns() - 1;
  const UINTN lastRow = PostScreenRows() - 1;
  *column = gPostCursorColumn < lastColumn ? gPostCursorColumn : lastColumn;
  *row = gPostCursorRow < lastRow ? gPostCursorRow : lastRow;
  return EFI_SUCCESS;
}

// The colour cells live with the bar; they are allocated once and kept.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL* NewColorCell(EFI_GRAPHICS_OUTPUT_BLT_PIXEL** cell, EFI_GRAPHICS_OUTPUT_BLT_PIXEL color) {
  if (!*cell) *cell = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(PoolAlloc(sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
  if (*cell) **cell = color;
  return *cell;
}

EFI_STATUS EFIAPI PostCreateProgressBar(UINTN x, UINTN y, UINTN width, UINTN height, UINTN steps) {
  if (!EFI_ERROR(PostOverrideBind())) return gPostOverride->CreateProgressBar(x, y, width, height, steps);
  if (!gProgressBar) return EFI_NOT_READY;
  if (steps == 0) return EFI_INVALID_PARAMETER;
  PROGRESS_BAR& bar = *gProgressBar;
  if (!NewColorCell(&bar.BackgroundColor, kBarBackground) || !NewColorCell(&bar.BorderColor, kBarBorderAndFill) ||
      !NewColorCell(&bar.FillColor, kBarBorderAndFill)) {
    return EFI_OUT_OF_RESOURCES;
  }
  bar.X = x;
  bar.Y = y;
  bar.Height = height;
  bar.StepWidth = width / steps;
  bar.Width = steps * bar.StepWidth;
  bar.FilledWidth = 0;
  bar.Drawable = 0;
  bar.Created = 1;
  return EFI_SUCCESS;
}

void FillBar(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* color, UINTN x, UINTN y, UINTN width, UINTN height) {
  if (width == 0 || height == 0) return;
  gGraphicsOutput->Blt(gGraphicsOutput, color, EfiBltVideoFill, 0, 0, x, y, width, height, 0);
}

void DrawProgressBar(const PROGRESS_BAR& bar) {
  if (!gGraphicsOutput || !gQuietBootActive) return;
  const UINTN border = bar.Height < kBarBorderWidth ? bar.Height : kBarBorderWidth;
  FillBar(bar.BackgroundColor, bar.X, bar.Y, bar.Width, bar.Height);
  FillBar(bar.FillColor, bar.X, bar.Y, bar.FilledWidth, bar.Height);
  FillBar(bar.BorderColor, bar.X, bar.Y, bar.Width, border);
  FillBar(bar.BorderColor, bar.X, bar.Y + bar.Height - border, bar.Width, border);
  FillBar(bar.BorderColor, bar.X, bar.Y, border, bar.Height);
  FillBar(bar.BorderColor, bar.X + bar.Width - border, bar.Y, border, bar.Height);
}

EFI_STATUS EFIAPI PostStepProgressBar() {
  if (!EFI_ERROR(PostOverrideBind())) return gPostOverride->StepProgressBar();
  if (!gProgressBar || !gProgressBar->Created) return EFI_UNSUPPORTED;
  PROGRESS_BAR& bar = *gProgressBar;
  bar.FilledWidth += bar.StepWidth;
  if (bar.Drawable && bar.FilledWidth <= bar.Width) DrawProgressBar(bar);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PostShowInfoBox(const CHAR16* title, const CHAR16* message, UINTN seconds, EFI_EVENT* event) {
  if (!gST->ConOut) return EFI_NOT_READY;
  if (!EFI_ERROR(PostOverrideBind())) return gPostOverride->ShowInfoBox(title, message, seconds, event);
  return PostShowTimedBox(title, message, seconds, event);
}

EFI_STATUS EFIAPI PostShowMenu(EFI_HII_HANDLE hiiHandle, UINT16 titleId, UINT16 legendId, POST_MENU_ITEM* items,
                               UINT16 count, UINT16* selection) {
  if (!gST->ConOut || gPostStatus < POST_STATUS_BOOT_OPTIONS_LOADED) return EFI_NOT_READY;
  if (!EFI_ERROR(PostOverrideBind()))
    return gPostOverride->ShowMenu(hiiHandle, titleId, legendId, items, count, selection);
  return PostMenuRun(hiiHandle, titleId, legendId, items, count, selection);
}

EFI_STATUS EFIAPI PostShowMessageBoxEx(const CHAR16* title, const CHAR16* message, const CHAR16* legend, UINT32 scheme,
                                       UINT8 boxType, const UINT16* buttons, UINT16 buttonCount,
                                       const POST_HOT_KEY* hotKeys, UINT16 hotKeyCount, UINT8* selection,
                                       POST_HOT_KEY* key) {
  if (!gST->ConOut) return EFI_NOT_READY;
  if (!EFI_ERROR(PostOverrideBind())) {
    return gPostOverride->ShowMessageBoxEx(title, message, legend, scheme, boxType, buttons, buttonCount, hotKeys,
                                           hotKeyCount, selection, key);
  }
  return PostMessageBoxExRun(title, message, legend, scheme, boxType, buttons, buttonCount, hotKeys, hotKeyCount,
                             selection, key);
}

EFI_STATUS EFIAPI PostShowProgressBox(UINT8 action, const CHAR16* title, const CHAR16* message, const CHAR16* footer,
                                      UINTN percent, void** box, POST_HOT_KEY* key) {
  if (!gST->ConOut) return EFI_NOT_READY;
  if (!EFI_ERROR(PostOverrideBind()))
    return gPostOverride->ShowProgressBox(action, title, message, footer, percent, box, key);
  return PostProgressBoxRun(action, title, message, footer, percent, box, key);
}

EFI_STATUS EFIAPI PostShowTextBox(EFI_HII_HANDLE hiiHandle, UINT16 titleId, TEXT_BOX_FIELD* fields, UINT16 count,
                                  TEXT_BOX_CHECK check) {
  if (!gST->ConOut) return EFI_NOT_READY;
  if (!EFI_ERROR(PostOverrideBind())) return gPostOverride->ShowTextBox(hiiHandle, titleId, fields, count, check);
  return PostTextBoxRun(hiiHandle, titleId, fields, count, check);
}

UINTN EFIAPI PostGetStatus(void* a, void* b, void* c, void* d) {
  if (gPostStateFlags[kPostOverrideClaimsStatus] == 1 && !EFI_ERROR(PostOverrideBind()))
    return gPostOverride->GetStatus(a, b, c, d);
  return gPostStatus;
}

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
