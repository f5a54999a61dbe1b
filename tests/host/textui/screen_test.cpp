#include "textui/screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/host/textui/tui_test_support.h"
#include "textui/draw.h"

namespace {

void Flush() {
  TuiMarkAllRowsDirty();
  TuiFlushScreen();
}

UINTN WrittenCells(const ConsoleLog& log) {
  UINTN cells = 0;
  for (const auto& text : log.writes) cells += text.size();
  return cells;
}

}  // namespace

TEST_F(TextScreenTest, FirstFlushRewritesEveryRowButNeverTheBottomRightCell) {
  TuiDrawText(0, 0, u"top", 0x1F);
  TuiDrawText(97, 30, u"end", 0);
  Flush();
  EXPECT_EQ(ConsoleRow(platform, 0, 0, 4), "top ");
  EXPECT_EQ(platform.TextOut().Cell(0, 0).Attribute, 0x1F);
  // The last cell would scroll the console: it stays as the console had it.
  EXPECT_EQ(ConsoleRow(platform, 30, 97, 3), "en ");
  EXPECT_EQ(gTuiDirtyFirstRow, kTuiNoDirtyRow);
  EXPECT_EQ(gTuiDirtyLastRow, kTuiNoDirtyRow);
}

TEST_F(TextScreenTest, FlushWritesOnlyWhatChanged) {
  TuiFillRect(0, 5, 60, 1, 0x1F);
  TuiFillRect(0, 7, 10, 1, 0x2F);
  Flush();
  ConsoleLog log;

  // One changed cell in the middle of a 60-cell run: only a short piece around it.
  TuiDrawText(30, 5, u"X", 0);
  Flush();
  ASSERT_EQ(log.writes.size(), 1u);
  EXPECT_LE(log.writes[0].size(), 11u);
  EXPECT_NE(log.writes[0].find(u'X'), std::u16string::npos);
  EXPECT_EQ(ConsoleRow(platform, 5, 29, 3), " X ");

  // A run of exactly 10 cells is written whole.
  log.Clear();
  TuiDrawText(5, 7, u"Y", 0);
  Flush();
  ASSERT_EQ(log.writes.size(), 1u);
  EXPECT_EQ(log.writes[0], u"     Y    ");

  // Nothing changed: nothing written, not even a cursor move.
  log.Clear();
  Flush();
  EXPECT_TRUE(log.writes.empty());
  EXPECT_EQ(log.cursorMoves, 0u);
}

TEST_F(TextScreenTest, FlushOfOneChangedRowLeavesTheOthersAlone) {
  Flush();
  ConsoleLog log;
  TuiDrawText(10, 12, u"changed", 0x4F);
  TuiMarkDirtyRows(12, 12);
  TuiFlushScreen();
  EXPECT_EQ(ConsoleRow(platform, 12, 10, 7), "changed");
  EXPECT_EQ(platform.TextOut().Cell(10, 12).Attribute, 0x4F);
  // The 10 blank cells before the change are a short run and go out whole; the 83 after it are
  // unchanged and stay.
  EXPECT_EQ(WrittenCells(log), 17u);
  EXPECT_EQ(log.attributeChanges, 2u);
}

TEST_F(TextScreenTest, DirtyRangeWidensOverEveryDrawnRow) {
  TuiMarkDirtyRows(8, 4);
  TuiMarkDirtyRows(6, 12);
  EXPECT_EQ(gTuiDirtyFirstRow, 4);
  EXPECT_EQ(gTuiDirtyLastRow, 12);
}

TEST_F(TextScreenTest, ConsoleLayoutLargerThanTheImageIsClampedToIt) {
  gTuiScreenColumns = 132;
  gTuiScreenRows = 60;
  EXPECT_EQ(TuiScreenColumns(), 100);
  EXPECT_EQ(TuiScreenRows(), 31);
  // None of these may reach past the image's 3100 cells (the sanitizer watches).
  TuiDrawText(90, 59, u"far below", 0x1F);
  TuiDrawText(120, 3, u"far right", 0x1F);
  TuiFillRect(50, 20, 200, 100, 0x70);
  TuiDrawShadowBox(80, 25, 60, 20, 0x1F, TRUE, TRUE);
  TuiPutChar(u'x', 3100);
  gTuiDirtyFirstRow = 0;
  gTuiDirtyLastRow = 59;
  TuiFlushScreen();
  EXPECT_EQ(ImageRow(30, 90, 10), std::string(10, ' '));
}

namespace {
decltype(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::QueryMode) gQueryMode;
// A console that has every mode of the platform's but 100 x 31.
EFI_STATUS EFIAPI QueryModeWithout100x31(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN mode, UINTN* columns,
                                         UINTN* rows) {
  const EFI_STATUS status = gQueryMode(self, mode, columns, rows);
  return !EFI_ERROR(status) && *columns == 100 ? EFI_UNSUPPORTED : status;
}
}  // namespace

TEST_F(TextScreenTest, ConsoleWithoutTheLayoutsModeFallsBackTo80x24InMode0) {
  gQueryMode = gST->ConOut->QueryMode;
  gST->ConOut->QueryMode = QueryModeWithout100x31;
  EXPECT_EQ(TuiSetConsoleMode(), EFI_SUCCESS);
  EXPECT_EQ(gTuiScreenColumns, 80);
  EXPECT_EQ(gTuiScreenRows, 24);
  EXPECT_EQ(gST->ConOut->Mode->Mode, 0);
  gST->ConOut->QueryMode = gQueryMode;
}

TEST_F(TextScreenTest, RestorePutsTheSnapshotBackAndRewritesTheConsole) {
  TuiDrawText(5, 5, u"under", 0x1F);
  Flush();
  TUI_SCREEN_BUFFER* snapshot = TuiSaveScreen();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->Magic, kTuiScreenMagicSnapshot);
  TuiFillRect(0, 0, 50, 10, 0x4F);
  Flush();
  EXPECT_EQ(ConsoleRow(platform, 5, 5, 5), "     ");

  // A block that is not a snapshot changes nothing.
  TUI_SCREEN_BUFFER other = *gTuiScreen;
  TuiRestoreScreen(&other);
  EXPECT_EQ(ImageRow(5, 5, 5), "     ");

  TuiRestoreScreen(snapshot);
  EXPECT_EQ(gTuiScreen->Magic, kTuiScreenMagicLive);
  EXPECT_EQ(ImageRow(5, 5, 5), "under");
  EXPECT_EQ(ConsoleRow(platform, 5, 5, 5), "under");
  EXPECT_EQ(platform.TextOut().Cell(0, 0).Attribute, kTuiBlankAttribute);
}

TEST_F(TextScreenTest, ClearScreenBlanksImageAndConsoleAndDirtiesEveryRow) {
  TuiDrawText(0, 3, u"text", 0x1F);
  Flush();
  TuiClearScreen(0x1F);
  EXPECT_EQ(ImageRow(3, 0, 4), "    ");
  EXPECT_EQ(ImageAttribute(0, 3), kTuiBlankAttribute);
  EXPECT_EQ(ConsoleRow(platform, 3, 0, 4), "    ");
  EXPECT_EQ(gTuiDirtyFirstRow, 0);
  EXPECT_EQ(gTuiDirtyLastRow, 30);

  // The same text drawn again after the clear reaches the console again.
  TuiDrawText(0, 3, u"text", 0x1F);
  TuiFlushScreen();
  EXPECT_EQ(ConsoleRow(platform, 3, 0, 4), "text");
}

TEST_F(TextScreenTest, FlushWithoutALineBufferWritesCellByCellAndTriesAgain) {
  TuiDrawText(0, 2, u"warm", 0x1F);  // the glyph widths are known from here on
  Flush();
  TuiDrawText(3, 2, u"ABC", 0x4F);
  TuiMarkDirtyRows(2, 2);
  ConsoleLog log;
  platform.Memory().FailNth(1);
  TuiFlushScreen();
  EXPECT_EQ(log.writes.size(), 100u);  // one cell at a time
  EXPECT_EQ(ConsoleRow(platform, 2, 0, 7), "warABC ");
  EXPECT_EQ(gTuiDirtyFirstRow, 2);  // the shadow is as it was: the next flush writes the row again
  log.Clear();
  TuiFlushScreen();
  EXPECT_FALSE(log.writes.empty());
  EXPECT_EQ(gTuiDirtyFirstRow, kTuiNoDirtyRow);
}
