#include "core/post/post_display.h"

#include "core/post/post_message_area.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/startup/console_arrival.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"

UINT8 gPostTextAttribute = 0x07;
UINT8 gPostMessagesEnabled = 1;
PROGRESS_BAR* gProgressBar = nullptr;

namespace {

constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBarBackground = {0x00, 0x00, 0x00, 0x00};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBarBorderAndFill = {0xC0, 0xC0, 0xC0, 0x00};
constexpr UINTN kBarBorderWidth = 2;
constexpr UINTN kPrintModeFullWidth = 1;

// The members that the driver does not offer yet refuse with EFI_UNSUPPORTED, which every caller
// of this protocol already handles as "not shown".

EFI_STATUS EFIAPI RunBootFlow() { return EFI_UNSUPPORTED; }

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

EFI_STATUS EFIAPI PostPrintGraphicsText(const CHAR16*, UINTN, UINTN, UINT32, EFI_GRAPHICS_OUTPUT_BLT_PIXEL,
                                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI PostShowMessageBox(const CHAR16*, const CHAR16*, UINT32, UINT8*) { return EFI_UNSUPPORTED; }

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
  if (!gProgressBar || !gProgressBar->Created) return EFI_UNSUPPORTED;
  PROGRESS_BAR& bar = *gProgressBar;
  bar.FilledWidth += bar.StepWidth;
  if (bar.Drawable && bar.FilledWidth <= bar.Width) DrawProgressBar(bar);
  return EFI_SUCCESS;
}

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
