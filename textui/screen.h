// The text screen: an image of the console's cells in memory, where every text-mode drawing goes,
// and a shadow of what was last written to the console.
#pragma once

#include "core/startup/text_screen.h"
#include "uefi/base.h"

constexpr UINT32 kTuiScreenMagicLive = 0x54434153;      // "SACT"
constexpr UINT32 kTuiScreenMagicSnapshot = 0x56415353;  // "SSAV"
constexpr UINTN kTuiScreenCells = 3100;                 // 100 columns by 31 rows at most
constexpr UINT8 kTuiBlankAttribute = 0x07;
constexpr CHAR16 kTuiBlankCharacter = u' ';

struct TUI_SCREEN_BUFFER {
  UINT32 Magic;
  UINT8 Attributes[kTuiScreenCells];
  CHAR16 Characters[kTuiScreenCells];
};
static_assert(sizeof(TUI_SCREEN_BUFFER) == 9304);
static_assert(offsetof(TUI_SCREEN_BUFFER, Characters) == 3104);

extern TUI_SCREEN_BUFFER* gTuiScreen;
extern TUI_SCREEN_BUFFER* gTuiScreenShadow;
extern UINT16 gTuiScreenColumns;
extern UINT16 gTuiScreenRows;
// The rows changed since the last flush; kTuiNoDirtyRow when none.
constexpr UINT16 kTuiNoDirtyRow = 0xFFFF;
extern UINT16 gTuiDirtyFirstRow;
extern UINT16 gTuiDirtyLastRow;

// Blank cells everywhere and the live magic; the attribute argument is not used.
void TuiClearScreenBuffer(UINT8 attribute);
