/*
 * Checks how a memo control draws, scrolls and justifies a text of 15 lines in an area of 30 by 11
 * cells. The fixture puts the text into the string table and registers a subtitle opcode for it.
 * Each test then makes the memo in one frame type, may send it keys through its action handler,
 * and reads the rows of the screen image.
 */
#include "textui/memo.h"

#include <gtest/gtest.h>

#include "core/forms/ifr_bytes.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/action_input.h"

namespace {

constexpr EFI_STRING_ID kHelpText = 0x600;

class MemoTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    std::u16string help;
    // Lines a to o. The line break after the last one adds no sixteenth line, or scrolling could
    // go past FirstLine 4.
    for (char c = 'a'; c < 'a' + 15; ++c) help += std::u16string(u"line ") + static_cast<CHAR16>(c) + u"\r\n";
    InstallOwnStrings(platform, {{kHelpText, help}});
    opcode_ = TuiSubtitleOpcode(kHelpText);
    IfrBlockAdd(opcode_.Bytes, sizeof(opcode_.Bytes));
  }
  void TearDown() override {
    TuiDestroy(memo, TRUE);
    IfrBlockRemove(opcode_.Bytes);
    TextScreenTest::TearDown();
  }

  void Make(TUI_FRAME_TYPE frame) {
    ASSERT_EQ(TuiNew(gTuiMemoMethods, &memo), EFI_SUCCESS);
    SETUP_CONTROL record{};
    record.HiiHandle = ~UINT64{0};
    record.Flags = CF_DISPLAYABLE;
    record.Opcode = opcode_.Bytes;
    // The record is a local but points at opcode_, a member that has to outlive the memo; TearDown
    // therefore destroys the memo before it removes the opcode block.
    ASSERT_EQ(TuiInitialize(memo, &record), EFI_SUCCESS);
    memo->FrameType = frame;
    TuiSetPosition(memo, 67, 3);
    TuiSetDimensions(memo, 30, 11);
    TuiDraw(memo);
  }

  void Press(CHAR16 c) {
    TuiActionInput input{};
    input.Kind = TUI_INPUT_KEY;
    input.Data.Key.UnicodeChar = c;
    EXPECT_EQ(TuiHandleAction(memo, &input), EFI_UNSUPPORTED);  // keys are offered further too
  }

  TuiMemo* memo = nullptr;

 private:
  TUI_SUBTITLE_OPCODE opcode_{};
};

}  // namespace

TEST_F(MemoTest, HelpTextScrollsWithKAndMAndStopsAtItsEnd) {
  Make(TUI_FRAME_HELP);
  EXPECT_EQ(ImageRow(3, 67, 6), "line a");
  for (int i = 0; i < 6; ++i) Press(u'm');
  EXPECT_EQ(memo->FirstLine, 4);  // 15 lines in 11 rows: lines e to o
  EXPECT_EQ(ImageRow(3, 67, 6), "line e");
  EXPECT_EQ(ImageRow(13, 67, 6), "line o");
  Press(u'k');
  EXPECT_EQ(ImageRow(3, 67, 6), "line d");
}

TEST_F(MemoTest, TitleFrameMemoNeverScrolls) {
  Make(TUI_FRAME_TITLE);
  for (int i = 0; i < 3; ++i) Press(u'm');
  EXPECT_EQ(memo->FirstLine, 0);
  EXPECT_EQ(ImageRow(3, 67, 6), "line a");
  EXPECT_EQ(ImageRow(13, 67, 6), "line k");  // no more than its height is drawn
  EXPECT_EQ(ImageRow(14, 67, 6), "      ");
}

TEST_F(MemoTest, JustifyTakesOnlyItsThreeValues) {
  Make(TUI_FRAME_MAIN);
  EXPECT_EQ(TuiMemoSetJustify(memo, TUI_JUSTIFY_RIGHT), EFI_SUCCESS);
  EXPECT_EQ(TuiMemoSetJustify(memo, 3), EFI_INVALID_PARAMETER);
  EXPECT_EQ(memo->Justify, TUI_JUSTIFY_RIGHT);
  TuiDraw(memo);
  // The area covers columns 67 to 96, so six right-justified characters start at 67 + 30 - 6 = 91.
  EXPECT_EQ(ImageRow(3, 91, 6), "line a");
}
