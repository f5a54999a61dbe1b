#include "textui/screen.h"

#include <algorithm>
#include <cstring>

#include "core/startup/console_arrival.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "textui/text_width.h"
#include "uefi/protocol/simple_text_output.h"

TUI_SCREEN_BUFFER* gTuiScreen = nullptr;
TUI_SCREEN_BUFFER* gTuiScreenShadow = nullptr;
UINT16 gTuiScreenColumns = kTuiMaxColumns;
UINT16 gTuiScreenRows = kTuiMaxRows;
UINT16 gTuiDirtyFirstRow = kTuiNoDirtyRow;
UINT16 gTuiDirtyLastRow = kTuiNoDirtyRow;

namespace {

// Runs up to this many cells are written whole; longer ones are trimmed to their changed middle
// when more unchanged cells than this lie at an end.
constexpr UINTN kShortRunCells = 10;

constexpr UINT8 kNoAttribute = 0xFF;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut() { return gST ? gST->ConOut : nullptr; }

// One row of the flush: the cells [start, end) of the image and what the console shows of them.
struct FLUSH_ROW {
  UINTN Row;
  UINTN Start;  // index of the row's first cell
  UINTN End;    // one past its last written cell
};

class ScreenFlush {
 public:
  ScreenFlush(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out, CHAR16* line) : out_(out), line_(line) {}

  void WriteRow(const FLUSH_ROW& row) {
    out_->EnableCursor(out_, FALSE);
    out_->SetCursorPosition(out_, 0, row.Row);
    row_ = row;
    outputEnd_ = row.Start;
    UINTN cell = row.Start;
    while (cell < row.End) cell = WriteRun(cell);
  }

 private:
  // Writes what changed of the run of one attribute that begins at cell; the cell where the
  // next run begins.
  UINTN WriteRun(UINTN start) {
    const UINT8* attributes = gTuiScreen->Attributes;
    const UINT8 attribute = attributes[start];
    UINTN end = start;
    while (end < row_.End && attributes[end] == attribute) end = NextCell(end);
    end = std::min(end, row_.End);

    if (end - start <= kShortRunCells || AttributesChanged(start, end)) {
      Output(start, end, attribute);
      return end;
    }
    UINTN firstDiff = 0, lastDiff = 0;
    if (!FindChangedCharacters(start, end, &firstDiff, &lastDiff)) return end;
    if (firstDiff - start > kShortRunCells) return firstDiff;
    UINTN outputEnd = end;
    const UINTN afterLast = NextCell(lastDiff);
    if (end > afterLast && end - afterLast > kShortRunCells) outputEnd = afterLast;
    Output(start, outputEnd, attribute);
    return outputEnd;
  }

  // The first cell of the next character: a double-width glyph takes two.
  static UINTN NextCell(UINTN cell) { return cell + CharWidthAt(cell); }
  static UINTN CharWidthAt(UINTN cell) { return TuiIsWideChar(gTuiScreen->Characters[cell]) ? 2 : 1; }

  static bool AttributesChanged(UINTN start, UINTN end) {
    return std::memcmp(gTuiScreen->Attributes + start, gTuiScreenShadow->Attributes + start, end - start) != 0;
  }

  // The first and last character (by its first cell) that differ from the console. A character
  // whose width changed also spoils the one after it, so the difference reaches one further.
  bool FindChangedCharacters(UINTN start, UINTN end, UINTN* first, UINTN* last) const {
    const CHAR16* now = gTuiScreen->Characters;
    const CHAR16* shown = gTuiScreenShadow->Characters;
    bool found = false;
    for (UINTN cell = start; cell < end; cell = NextCell(cell)) {
      if (now[cell] == shown[cell]) continue;
      if (!found) *first = cell;
      *last = cell;
      found = true;
    }
    if (!found) return false;
    const UINTN next = NextCell(*last);
    if (next < end) {
      const bool narrowOverWide = !TuiIsWideChar(now[next]) && TuiIsWideChar(shown[next]);
      const bool wideOverWide = TuiIsWideChar(now[next]) && next + 1 < end && TuiIsWideChar(shown[next + 1]);
      if (narrowOverWide || wideOverWide) *last = next;
    }
    return true;
  }

  void Output(UINTN start, UINTN end, UINT8 attribute) {
    UINTN length = 0;
    for (UINTN cell = start; cell < end; cell = NextCell(cell)) line_[length++] = gTuiScreen->Characters[cell];
    line_[length] = 0;
    if (attribute != attribute_) {
      out_->SetAttribute(out_, attribute);
      attribute_ = attribute;
    }
    if (outputEnd_ != start) out_->SetCursorPosition(out_, start - row_.Start, row_.Row);
    out_->OutputString(out_, line_);
    outputEnd_ = end;
  }

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out_;
  CHAR16* line_;
  FLUSH_ROW row_{};
  UINTN outputEnd_ = 0;
  UINT8 attribute_ = 0;
};

bool RowUnchanged(UINTN start, UINTN cells) {
  return std::memcmp(gTuiScreen->Attributes + start, gTuiScreenShadow->Attributes + start, cells) == 0 &&
         std::memcmp(gTuiScreen->Characters + start, gTuiScreenShadow->Characters + start, cells * sizeof(CHAR16)) == 0;
}

// Without a line buffer: every cell of the dirty rows on its own, relying on the console to wrap
// at the line end.
void FlushCellByCell(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out, UINT16 first, UINT16 last) {
  const UINTN columns = TuiScreenColumns();
  out->SetCursorPosition(out, 0, first);
  UINT8 attribute = kNoAttribute;
  for (UINTN cell = first * columns; cell < (last + 1u) * columns; ++cell) {
    if (gTuiScreen->Attributes[cell] != attribute) {
      attribute = gTuiScreen->Attributes[cell];
      out->SetAttribute(out, attribute);
    }
    const CHAR16 one[] = {gTuiScreen->Characters[cell], 0};
    out->OutputString(out, one);
  }
}

void CopyRowsToShadow(UINT16 first, UINT16 last) {
  const UINTN columns = TuiScreenColumns();
  const UINTN start = first * columns;
  const UINTN cells = (last - first + 1u) * columns;
  std::memcpy(gTuiScreenShadow->Attributes + start, gTuiScreen->Attributes + start, cells);
  std::memcpy(gTuiScreenShadow->Characters + start, gTuiScreen->Characters + start, cells * sizeof(CHAR16));
}

}  // namespace

UINT16 TuiScreenColumns() { return std::min(gTuiScreenColumns, kTuiMaxColumns); }
UINT16 TuiScreenRows() { return std::min(gTuiScreenRows, kTuiMaxRows); }

void TuiMarkDirtyRows(UINT16 first, UINT16 last) {
  if (first > last) std::swap(first, last);
  if (gTuiDirtyFirstRow == kTuiNoDirtyRow || first < gTuiDirtyFirstRow) gTuiDirtyFirstRow = first;
  if (gTuiDirtyLastRow == kTuiNoDirtyRow || last > gTuiDirtyLastRow) gTuiDirtyLastRow = last;
}

void TuiMarkAllRowsDirty() {
  gTuiDirtyFirstRow = 0;
  gTuiDirtyLastRow = TuiScreenRows() - 1;
}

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
  std::fill(gTuiScreen->Attributes, gTuiScreen->Attributes + kTuiScreenCells, kTuiBlankAttribute);
  std::fill(gTuiScreen->Characters, gTuiScreen->Characters + kTuiScreenCells, kTuiBlankCharacter);
}

void TuiClearScreen(UINT8) {
  TuiClearScreenBuffer(kTuiBlankAttribute);
  if (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConOut()) {
    out->EnableCursor(out, FALSE);
    out->SetAttribute(out, kTuiBlankAttribute);
    out->ClearScreen(out);
    // The console is blank now: so is what the flush compares with, or a text drawn again as it
    // was before the clear would count as unchanged and never reach the console.
    if (gTuiScreenShadow && gTuiScreen) std::memcpy(gTuiScreenShadow, gTuiScreen, sizeof(TUI_SCREEN_BUFFER));
  }
  TuiMarkAllRowsDirty();
}

void TuiFlushScreen() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConOut();
  if (gTuiDirtyFirstRow == kTuiNoDirtyRow || gTuiDirtyLastRow == kTuiNoDirtyRow || !out || !gTuiScreen ||
      !gTuiScreenShadow) {
    return;
  }
  const UINT16 rows = TuiScreenRows();
  const UINT16 columns = TuiScreenColumns();
  UINT16 first = std::min(gTuiDirtyFirstRow, gTuiDirtyLastRow);
  UINT16 last = std::max(gTuiDirtyFirstRow, gTuiDirtyLastRow);
  if (first >= rows) return;
  last = std::min<UINT16>(last, rows - 1);

  PoolPtr<CHAR16> line(static_cast<CHAR16*>(PoolAlloc((columns + 1u) * sizeof(CHAR16))));
  if (!line) {
    // The shadow and the dirty range stay as they are, so the next flush tries again.
    FlushCellByCell(out, first, last);
    return;
  }
  ScreenFlush flush(out, line.Get());
  for (UINT16 row = first; row <= last; ++row) {
    const UINTN start = UINTN{row} * columns;
    if (RowUnchanged(start, columns)) continue;
    // The bottom-right cell is never written, so that the console does not scroll.
    const UINTN end = start + columns - (row == rows - 1 ? 1 : 0);
    flush.WriteRow(FLUSH_ROW{row, start, end});
  }
  CopyRowsToShadow(first, last);
  gTuiDirtyFirstRow = kTuiNoDirtyRow;
  gTuiDirtyLastRow = kTuiNoDirtyRow;
}

EFI_STATUS TuiSetConsoleMode() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConOut();
  if (!out) return EFI_NOT_READY;
  out->Reset(out, FALSE);
  const UINTN modes = out->Mode ? static_cast<UINTN>(out->Mode->MaxMode) : 0;
  UINTN mode = 0;
  for (; mode < modes; ++mode) {
    UINTN columns = 0, rows = 0;
    if (!EFI_ERROR(out->QueryMode(out, mode, &columns, &rows)) && columns == gTuiScreenColumns &&
        rows == gTuiScreenRows) {
      break;
    }
  }
  // With no match the mode tried is MaxMode itself, which the console refuses.
  EFI_STATUS status = out->SetMode(out, mode);
  if (EFI_ERROR(status)) {
    gTuiScreenColumns = 80;
    gTuiScreenRows = 24;
    status = out->SetMode(out, 0);
  }
  return status;
}

void GopClearScreen() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = gGraphicsOutput;
  if (!gop || !gop->Mode || !gop->Mode->Info) return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
  gop->Blt(gop, &black, EfiBltVideoFill, 0, 0, 0, 0, gop->Mode->Info->HorizontalResolution,
           gop->Mode->Info->VerticalResolution, 0);
}

TUI_SCREEN_BUFFER* TuiSaveScreen() {
  if (!gTuiScreen) return nullptr;
  auto* snapshot = static_cast<TUI_SCREEN_BUFFER*>(PoolDuplicate(gTuiScreen, sizeof(TUI_SCREEN_BUFFER)));
  if (snapshot) snapshot->Magic = kTuiScreenMagicSnapshot;
  return snapshot;
}

void TuiRestoreScreen(TUI_SCREEN_BUFFER* snapshot) {
  if (!snapshot || snapshot->Magic != kTuiScreenMagicSnapshot || !gTuiScreen || !gTuiScreenShadow) return;
  std::memset(gTuiScreenShadow, 0, sizeof(TUI_SCREEN_BUFFER));
  std::memcpy(gTuiScreen, snapshot, sizeof(TUI_SCREEN_BUFFER));
  gTuiScreen->Magic = kTuiScreenMagicLive;
  TuiMarkAllRowsDirty();
  // The zeroed shadow makes the flush rewrite every row.
  TuiFlushScreen();
  FreePool(snapshot);
}
