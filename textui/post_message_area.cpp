#include "core/post/post_message_area.h"

#include "core/post/post_display.h"
#include "core/post/post_screen.h"
#include "textui/draw.h"
#include "textui/screen.h"
#include "textui/text_width.h"

namespace {

constexpr CHAR16 kCarriageReturn = 0x000D;
constexpr CHAR16 kLineFeed = 0x000A;

UINTN Cell(UINTN column, UINTN row) { return row * TuiScreenColumns() + column; }

void CopyRow(UINTN from, UINTN to, UINTN width) {
  for (UINTN column = 0; column < width; ++column) {
    gTuiScreen->Characters[Cell(column, to)] = gTuiScreen->Characters[Cell(column, from)];
    gTuiScreen->Attributes[Cell(column, to)] = gTuiScreen->Attributes[Cell(column, from)];
  }
}

void BlankRow(UINTN row, UINTN width, BOOLEAN resetAttribute) {
  for (UINTN column = 0; column < width; ++column) {
    gTuiScreen->Characters[Cell(column, row)] = kTuiBlankCharacter;
    if (resetAttribute) gTuiScreen->Attributes[Cell(column, row)] = kTuiBlankAttribute;
  }
}

UINTN AreaWidth() { return gPostAreaRight < TuiScreenColumns() ? gPostAreaRight : TuiScreenColumns(); }

// The length of the line that starts at text: up to CR, LF or the end.
UINTN LineLength(const CHAR16* text) {
  UINTN length = 0;
  while (text[length] != 0 && text[length] != kCarriageReturn && text[length] != kLineFeed) ++length;
  return length;
}

// Draws count characters of a line at the cursor; the cursor column moves past them.
void DrawLine(const CHAR16* line, UINTN count) {
  CHAR16 piece[kTuiMaxColumns + 1];
  if (count > kTuiMaxColumns) count = kTuiMaxColumns;
  for (UINTN i = 0; i < count; ++i) piece[i] = line[i];
  piece[count] = 0;
  TuiDrawText(static_cast<UINT16>(gPostCursorColumn), static_cast<UINT16>(gPostCursorRow), piece, gPostTextAttribute);
  gPostCursorColumn += TuiTextWidth(piece);
}

// The row of the next line. With scrolling, a row past the screen scrolls the area and the line
// goes on the last row.
void NextRow(BOOLEAN scroll) {
  gPostCursorColumn = 0;
  ++gPostCursorRow;
  if (scroll && gPostCursorRow >= TuiScreenRows()) {
    PostScrollArea();
    gPostCursorRow = TuiScreenRows() - 1;
  }
}

}  // namespace

UINTN PostScreenColumns() { return TuiScreenColumns(); }

void PostAdoptScreenSize(UINTN columns, UINTN rows) {
  gTuiScreenColumns = static_cast<UINT16>(columns < kTuiMaxColumns ? columns : kTuiMaxColumns);
  gTuiScreenRows = static_cast<UINT16>(rows < kTuiMaxRows ? rows : kTuiMaxRows);
}
UINTN PostScreenRows() { return TuiScreenRows(); }

void PostFlushRows(UINTN first, UINTN last) {
  const UINTN bottom = TuiScreenRows() - 1;
  TuiMarkDirtyRows(static_cast<UINT16>(first < bottom ? first : bottom),
                   static_cast<UINT16>(last < bottom ? last : bottom));
  TuiFlushScreen();
}

void PostScrollArea() {
  if (!gTuiScreen) return;
  const UINTN last = TuiScreenRows() - 1;
  const UINTN bottom = gPostAreaBottom < last ? gPostAreaBottom : last;
  for (UINTN row = gPostAreaTop; row < bottom; ++row) CopyRow(row + 1, row, AreaWidth());
  BlankRow(bottom, AreaWidth(), FALSE);
}

void PostWriteText(const CHAR16* text, BOOLEAN scroll) {
  if (!gTuiScreen || !text) return;
  const UINTN lineWidth = scroll ? AreaWidth() : TuiScreenColumns();
  if (scroll && gPostCursorRow > gPostAreaBottom) {
    PostScrollArea();
    gPostCursorRow = gPostAreaBottom;
    gPostCursorColumn = 0;
  }
  if (gPostCursorRow >= TuiScreenRows()) {
    if (scroll) PostScrollArea();
    gPostCursorRow = TuiScreenRows() - 1;
  }
  const UINTN firstRow = gPostCursorRow;

  const CHAR16* line = text;
  for (;;) {
    UINTN length = LineLength(line);
    const UINTN room = gPostCursorColumn < lineWidth ? lineWidth - gPostCursorColumn : 0;
    UINTN fit = TuiFitChars(line, room);
    if (fit > length) fit = length;
    if (fit == 0 && length > 0 && gPostCursorColumn > 0) {
      NextRow(scroll);  // nothing fits after the cursor: go on at the start of the next row
      continue;
    }
    if (fit == 0 && length > 0) fit = 1;  // a glyph wider than the whole line still advances
    DrawLine(line, fit);
    line += fit;
    if (fit < length) {  // the rest goes on as the next line
      NextRow(scroll);
      continue;
    }
    if (*line == 0) break;
    const CHAR16 end = *line++;
    const CHAR16 pair = end == kCarriageReturn ? kLineFeed : kCarriageReturn;
    if (end == kCarriageReturn && *line != kLineFeed) {
      gPostCursorColumn = 0;  // a CR alone returns to the start of the row
      continue;
    }
    if (*line == pair) ++line;
    NextRow(scroll);
    if (*line == 0) {
      // The text ended with its line break: the cursor already stands at the next row.
      if (gPostAreaDefined) PostFlushRows(gPostAreaTop, gPostCursorRow);
      return;
    }
  }

  if (gPostAreaDefined) PostFlushRows(gPostAreaTop < firstRow ? gPostAreaTop : firstRow, gPostCursorRow);
  if (scroll) {
    gPostCursorColumn = 0;
    if (gPostCursorRow < TuiScreenRows()) ++gPostCursorRow;
    return;
  }
  if (gPostCursorColumn >= TuiScreenColumns()) gPostCursorColumn %= TuiScreenColumns();
  if (gPostCursorRow > gPostAreaBottom) {
    PostScrollArea();
    gPostCursorRow = gPostAreaBottom;
  }
}

void PostRepackColumns(UINTN newColumns) {
  const UINTN oldColumns = TuiScreenColumns();
  if (!gTuiScreen || newColumns >= oldColumns || newColumns == 0) return;
  const UINTN rows = gPostCursorRow < TuiScreenRows() ? gPostCursorRow + 1 : TuiScreenRows();
  for (UINTN row = 0; row < rows; ++row) {
    for (UINTN column = 0; column < newColumns; ++column) {
      gTuiScreen->Characters[row * newColumns + column] = gTuiScreen->Characters[row * oldColumns + column];
      gTuiScreen->Attributes[row * newColumns + column] = gTuiScreen->Attributes[row * oldColumns + column];
    }
  }
  for (UINTN cell = rows * newColumns; cell < kTuiScreenCells; ++cell) {
    gTuiScreen->Characters[cell] = kTuiBlankCharacter;
  }
}

void PostSetAreaTop(UINTN logoRows) {
  if (!gTuiScreen) return;
  // The console has just been cleared under the screen image: what it shows is no longer the
  // shadow, so every row written is sent again.
  if (gTuiScreenShadow) {
    for (UINTN cell = 0; cell < kTuiScreenCells; ++cell) gTuiScreenShadow->Characters[cell] = 0;
  }
  if (gPostAreaDefined) {
    TuiMarkAllRowsDirty();
    TuiFlushScreen();
    return;
  }
  const UINTN rows = TuiScreenRows();
  const UINTN width = TuiScreenColumns();
  if (logoRows >= rows) logoRows = rows - 1;
  UINTN written = gPostCursorRow > gPostAreaTop ? gPostCursorRow - gPostAreaTop : 0;
  UINTN firstKept = gPostAreaTop;
  if (written > rows - logoRows) {  // keep the newest lines that fit below the logo
    firstKept += written - (rows - logoRows);
    written = rows - logoRows;
  }
  // Move the kept rows to start at the logo's foot; from the bottom up when moving down.
  if (logoRows > firstKept) {
    for (UINTN i = written; i-- > 0;) CopyRow(firstKept + i, logoRows + i, width);
  } else {
    for (UINTN i = 0; i < written; ++i) CopyRow(firstKept + i, logoRows + i, width);
  }
  for (UINTN row = 0; row < logoRows; ++row) BlankRow(row, width, TRUE);
  for (UINTN row = logoRows + written; row < rows; ++row) BlankRow(row, width, TRUE);
  gPostCursorRow = logoRows + written;
  gPostAreaTop = logoRows;
  if (gPostAreaBottom > rows) gPostAreaBottom = rows;
  if (gPostAreaRight > width) gPostAreaRight = width;
  gPostAreaDefined = 1;
  if (written > 0) PostFlushRows(logoRows, logoRows + written - 1);
}
