#include "textui/screen.h"

#include "core/startup/console_arrival.h"
#include "core/support/pool.h"

TUI_SCREEN_BUFFER* gTuiScreen = nullptr;
TUI_SCREEN_BUFFER* gTuiScreenShadow = nullptr;
UINT16 gTuiScreenColumns = 100;
UINT16 gTuiScreenRows = 31;
UINT16 gTuiDirtyFirstRow = kTuiNoDirtyRow;
UINT16 gTuiDirtyLastRow = kTuiNoDirtyRow;

EFI_STATUS TuiAllocateScreenBuffers() {
  TuiFreeScreenBuffers();
  gTuiScreenShadow = static_cast<TUI_SCREEN_BUFFER*>(PoolAllocZeroed(sizeof(TUI_SCREEN_BUFFER)));
  gTuiScreen = static_cast<TUI_SCREEN_BUFFER*>(PoolAlloc(sizeof(TUI_SCREEN_BUFFER)));
  if (!gTuiScreen || !gTuiScreenShadow) {
    TuiFreeScreenBuffers();
    return EFI_OUT_OF_RESOURCES;
  }
  TuiClearScreenBuffer(kTuiBlankAttribute);
  return EFI_SUCCESS;
}

void TuiFreeScreenBuffers() {
  FreePoolAndClear(&gTuiScreen);
  FreePoolAndClear(&gTuiScreenShadow);
}

void TuiClearScreenBuffer(UINT8) {
  if (!gTuiScreen) return;
  gTuiScreen->Magic = kTuiScreenMagicLive;
  for (UINTN i = 0; i < kTuiScreenCells; ++i) {
    gTuiScreen->Attributes[i] = kTuiBlankAttribute;
    gTuiScreen->Characters[i] = kTuiBlankCharacter;
  }
}

void GopClearScreen() {
  if (!gGraphicsOutput || !gGraphicsOutput->Mode || !gGraphicsOutput->Mode->Info) return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
  gGraphicsOutput->Blt(gGraphicsOutput, &black, EfiBltVideoFill, 0, 0, 0, 0,
                       gGraphicsOutput->Mode->Info->HorizontalResolution,
                       gGraphicsOutput->Mode->Info->VerticalResolution, 0);
}
