#include "core/post/post_display.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "core/post/post_message_area.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/startup/console_arrival.h"
#include "core/support/pool.h"
#include "tests/host/textui/tui_test_support.h"
#include "uefi/device_path.h"

namespace {

// The text screen as a freshly started driver has it, with the message area not yet placed.
class PostDisplayTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    TuiClearScreen(kTuiBlankAttribute);
    TuiFlushScreen();
  }
  void TearDown() override {
    if (gProgressBar) {
      FreePool(gProgressBar->BackgroundColor);
      FreePool(gProgressBar->BorderColor);
      FreePool(gProgressBar->FillColor);
      FreePool(gProgressBar);
    }
    TextScreenTest::TearDown();
  }
  static EFI_STATUS Print(const CHAR16* text) { return gPostDisplayProtocol.PostPrintMessage(text); }
  static std::string Trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }
};

TEST_F(PostDisplayTest, MessagesScrollInTheAreaBelowTheLogo) {
  for (int line = 0; line < 30; ++line) {
    const std::u16string text =
        u"Line " + std::u16string(1, static_cast<CHAR16>(u'A' + line % 26)) + (line < 26 ? u"" : u"2");
    ASSERT_EQ(Print(text.c_str()), EFI_SUCCESS);
  }
  EXPECT_EQ(gPostCursorRow, 30u);
  EXPECT_EQ(ConsoleRow(platform, 0, 0, 6), "      ") << "nothing reaches the console before the area is placed";

  // A logo of 5 rows: the oldest 4 of the 30 lines are dropped, the newest 26 start at row 5.
  PostSetAreaTop(5);
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 4)), "");
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 5)), "Line E");
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 30)), "Line D2");
  EXPECT_EQ(gPostCursorRow, 31u);

  // The next line scrolls the area and is flushed at once.
  ASSERT_EQ(Print(u"Boot device: SATA0"), EFI_SUCCESS);
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 5)), "Line F");
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 29)), "Line D2");
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 30)), "Boot device: SATA0");
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 4)), "") << "the rows of the logo stay blank";
}

TEST_F(PostDisplayTest, LineBreaksAndLongLines) {
  PostSetAreaTop(2);
  ASSERT_EQ(Print(u"first\r\nsecond\n\rthird\rTH"), EFI_SUCCESS);
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 2)), "first");
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 3)), "second");
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 4)), "THird") << "a CR alone returns to the start of the row";
  EXPECT_EQ(gPostCursorRow, 5u);
  EXPECT_EQ(gPostCursorColumn, 0u);

  const std::u16string longLine(130, u'x');
  ASSERT_EQ(Print(longLine.c_str()), EFI_SUCCESS);
  EXPECT_EQ(ConsoleRow(platform, 5), std::string(100, 'x'));
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 6)), std::string(30, 'x'));
  EXPECT_EQ(gPostCursorRow, 7u);
}

TEST_F(PostDisplayTest, FullWidthMessagesKeepTheCursorAfterTheText) {
  PostSetAreaTop(0);
  ASSERT_EQ(gPostDisplayProtocol.PostPrintMessageEx(u"Press DEL to enter setup", 1), EFI_SUCCESS);
  ASSERT_EQ(gPostDisplayProtocol.PostPrintMessageEx(u", F8 for the boot menu", 1), EFI_SUCCESS);
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 0)), "Press DEL to enter setup, F8 for the boot menu");
  EXPECT_EQ(gPostCursorRow, 0u);
  EXPECT_EQ(gPostCursorColumn, 46u);

  const std::string before = ConsoleDump(platform);
  EXPECT_EQ(gPostDisplayProtocol.PostPrintMessageEx(u"other mode", 2), EFI_UNSUPPORTED);
  EXPECT_EQ(ConsoleDump(platform), before);
}

TEST_F(PostDisplayTest, MessageMembersRefuseWhileDisabledOrWithoutConsole) {
  gPostMessagesEnabled = 0;
  EXPECT_EQ(Print(u"x"), EFI_UNSUPPORTED);
  EXPECT_EQ(gPostDisplayProtocol.PostPrintMessageEx(u"x", 1), EFI_UNSUPPORTED);
  EXPECT_EQ(gPostDisplayProtocol.PostSwitchToTextScreen(), EFI_UNSUPPORTED);
  gPostMessagesEnabled = 1;
  auto* out = gST->ConOut;
  gST->ConOut = nullptr;
  EXPECT_EQ(Print(u"x"), EFI_NOT_READY);
  EXPECT_EQ(gPostDisplayProtocol.PostPrintMessageEx(u"x", 1), EFI_NOT_READY);
  gST->ConOut = out;
  EXPECT_EQ(ImageRow(0, 0, 1), " ");
}

TEST_F(PostDisplayTest, CursorIsKeptOnTheScreen) {
  EXPECT_EQ(gPostDisplayProtocol.PostSetCursor(100, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(gPostDisplayProtocol.PostSetCursor(0, 31), EFI_UNSUPPORTED);
  EXPECT_EQ(gPostDisplayProtocol.PostSetCursor(99, 30), EFI_SUCCESS);
  UINTN column = 0, row = 0;
  EXPECT_EQ(gPostDisplayProtocol.PostGetCursor(&column, &row), EFI_SUCCESS);
  EXPECT_EQ(column, 99u);
  EXPECT_EQ(row, 30u);
  EXPECT_EQ(gPostDisplayProtocol.PostGetCursor(nullptr, &row), EFI_INVALID_PARAMETER);

  gPostCursorRow = 31;  // after a scrolling write to the last row
  EXPECT_EQ(gPostDisplayProtocol.PostGetCursor(&column, &row), EFI_SUCCESS);
  EXPECT_EQ(row, 30u);
}

TEST_F(PostDisplayTest, ProgressBarIsAWholeNumberOfSteps) {
  EXPECT_EQ(gPostDisplayProtocol.PostCreateProgressBar(0, 0, 100, 10, 7), EFI_NOT_READY)
      << "the bar lives with the setup data";
  gProgressBar = static_cast<PROGRESS_BAR*>(PoolAllocZeroed(sizeof(PROGRESS_BAR)));
  EXPECT_EQ(gPostDisplayProtocol.PostStepProgressBar(), EFI_UNSUPPORTED);
  EXPECT_EQ(gPostDisplayProtocol.PostCreateProgressBar(0, 0, 100, 10, 0), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(gProgressBar->Created);

  ASSERT_EQ(gPostDisplayProtocol.PostCreateProgressBar(0, 0, 100, 10, 7), EFI_SUCCESS);
  EXPECT_EQ(gProgressBar->StepWidth, 14u);
  EXPECT_EQ(gProgressBar->Width, 98u);
  EXPECT_EQ(gPostDisplayProtocol.PostStepProgressBar(), EFI_SUCCESS);
  EXPECT_EQ(gProgressBar->FilledWidth, 14u);
}

TEST_F(PostDisplayTest, ProgressBarDrawsOnlyOnTheQuietBootScreen) {
  gGraphicsOutput = platform.Graphics().Protocol();
  gProgressBar = static_cast<PROGRESS_BAR*>(PoolAllocZeroed(sizeof(PROGRESS_BAR)));
  ASSERT_EQ(gPostDisplayProtocol.PostCreateProgressBar(100, 600, 400, 20, 4), EFI_SUCCESS);
  gProgressBar->Drawable = 1;
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL grey = {0xC0, 0xC0, 0xC0, 0x00};

  ASSERT_EQ(gPostDisplayProtocol.PostStepProgressBar(), EFI_SUCCESS);
  EXPECT_EQ(platform.Graphics().CountPixels(grey), 0u) << "not on the text POST screen";

  gQuietBootActive = 1;
  ASSERT_EQ(gPostDisplayProtocol.PostStepProgressBar(), EFI_SUCCESS);
  // Half filled (200 x 20) plus the border of the empty half: top, bottom and right edges.
  EXPECT_EQ(platform.Graphics().CountPixels(grey), 200u * 20u + 2u * 2u * 200u + 2u * 16u);
  EXPECT_EQ(platform.Graphics().Pixel(400, 610).Red, 0u) << "the empty part inside the border is black";
  EXPECT_EQ(platform.Graphics().Pixel(150, 610).Red, 0xC0u);

  gProgressBar->FilledWidth = gProgressBar->Width;  // full: a further step is past the end
  const UINT64 blts = platform.Graphics().BltCount();
  ASSERT_EQ(gPostDisplayProtocol.PostStepProgressBar(), EFI_SUCCESS);
  EXPECT_EQ(platform.Graphics().BltCount(), blts);
}

TEST_F(PostDisplayTest, AttributeIsStoredAndUsed) {
  ASSERT_EQ(gPostDisplayProtocol.PostSetAttribute(0x1E), EFI_SUCCESS);
  UINT8 attribute = 0;
  ASSERT_EQ(gPostDisplayProtocol.PostGetAttribute(&attribute), EFI_SUCCESS);
  EXPECT_EQ(attribute, 0x1E);
  PostSetAreaTop(0);
  ASSERT_EQ(Print(u"Memory test"), EFI_SUCCESS);
  EXPECT_EQ(ImageAttribute(0, 0), 0x1E);
  EXPECT_EQ(platform.TextOut().RowAttributes(0)[0], 0x1E);
}

// Not a check: prints the POST text screen once, for a person to look at.
TEST_F(PostDisplayTest, LookAtTheScreen) {
  PostSetAreaTop(4);
  Print(u"Vemo Setup Version 2.17.1246");
  Print(u"CPU: 4 cores at 3.2 GHz\r\nMemory: 16384 MB\n");
  gPostDisplayProtocol.PostPrintMessageEx(u"Press DEL to enter setup.", 1);
  std::cout << ConsoleDump(platform);
}

}  // namespace

namespace {

TEST_F(PostDisplayTest, SwitchFromTheQuietBootScreenShowsTheMessages) {
  EXPECT_EQ(gPostDisplayProtocol.PostSwitchToTextScreen(), EFI_UNSUPPORTED) << "the text screen is already shown";
  PostSetAreaTop(0);
  ASSERT_EQ(Print(u"USB devices: 2"), EFI_SUCCESS);
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL white = {0xFF, 0xFF, 0xFF, 0x00};
  // The display counts once it has a device path.
  static EFI_DEVICE_PATH_PROTOCOL endOfPath{DevicePathType::End, EndSubType::Entire, {sizeof(endOfPath), 0}};
  EFI_HANDLE out = gST->ConsoleOutHandle;
  ASSERT_EQ(gBS->InstallProtocolInterface(&out, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &endOfPath),
            EFI_SUCCESS);
  gGraphicsOutput = platform.Graphics().Protocol();
  gGraphicsOutput->Blt(gGraphicsOutput, const_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(&white), EfiBltVideoFill, 0, 0, 0, 0,
                       64, 64, 0);
  gQuietBootActive = 1;
  gPostStatus = POST_STATUS_QUIET_BOOT_SCREEN;

  ASSERT_EQ(gPostDisplayProtocol.PostSwitchToTextScreen(), EFI_SUCCESS);
  EXPECT_EQ(gQuietBootActive, 0);
  EXPECT_EQ(gPostStatus, POST_STATUS_TEXT_SCREEN);
  EXPECT_EQ(platform.Graphics().CountPixels(white), 0u) << "the logo is gone";
  EXPECT_EQ(Trimmed(ConsoleRow(platform, 0)), "USB devices: 2") << "the messages written meanwhile come back";
}

}  // namespace
