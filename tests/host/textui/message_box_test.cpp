/*
 * Runs message boxes in two ways. Modal tests queue their keys first and then call
 * TuiShowMessageBox, which returns the choice only when a key has closed the box; what the console
 * shows meanwhile is sampled by a timed event. The other tests build a box with NewBox, draw it
 * and read the screen image at offsets from the box's Row and Column. TuiDraw settles those two
 * fields, so it has to come before they are read.
 */
#include "textui/message_box.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "core/hii/hii_strings.h"
#include "core/post/post_status.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/action_input.h"

namespace {

constexpr EFI_STRING_ID kExitTitle = 0x100;
constexpr EFI_STRING_ID kExitMessage = 0x101;
constexpr EFI_STRING_ID kLongMessage = 0x102;
constexpr EFI_STRING_ID kProgressMessage = 0x103;

class MessageBoxTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    // The box looks up its button labels under the fixed ids 0x38 to 0x3B, so they have to be in
    // the table beside the tests' own texts.
    InstallOwnStrings(platform, {{0x38, u"Ok"},
                                 {0x39, u"Cancel"},
                                 {0x3A, u"Yes"},
                                 {0x3B, u"No"},
                                 {kExitTitle, u"Exit Without Saving"},
                                 {kExitMessage, u"Quit without saving?"},
                                 {kLongMessage, std::u16string(u"The quick brown fox jumps over the lazy dog ") +
                                                    u"and keeps running"},
                                 {kProgressMessage, std::u16string(36, u'p')}});
    keys = std::make_unique<TestKeyCodeInput>();
  }

  static MESSAGE_BOX_TEXT Text(EFI_STRING_ID title, EFI_STRING_ID message) {
    MESSAGE_BOX_TEXT text{};
    text.TitleId = title;
    text.HiiHandle = kOwnStrings;
    text.MessageId = message;
    return text;
  }

  // A box made, initialised and typed, not yet shown.
  TuiMessageBox* NewBox(EFI_STRING_ID message, UINT8 type) {
    TuiMessageBox* box = nullptr;
    EXPECT_EQ(TuiNew(gTuiMessageBoxMethods, &box), EFI_SUCCESS);
    // Text and record are members because the box is drawn after this method has returned. A
    // second call in the same test would overwrite those of the first box.
    text_ = Text(0, message);
    record_ = TuiMessageBoxRecord(&text_);
    EXPECT_EQ(TuiInitialize(box, &record_), EFI_SUCCESS);
    TuiMessageBoxSetType(box, type);
    return box;
  }

  std::unique_ptr<TestKeyCodeInput> keys;

 private:
  MESSAGE_BOX_TEXT text_{};
  SETUP_CONTROL record_{};
};

}  // namespace

TEST_F(MessageBoxTest, ModalBoxAnswersTheButtonChosen) {
  struct CASE {
    UINT8 type;
    std::vector<TEST_KEY> keys;
    UINT8 choice;
  };
  // The answer is the index of the button: Right moves from Yes (0) to No (1). Escape answers 1
  // even where there is no second button.
  const CASE cases[] = {
      {TUI_BOX_YES_NO, {kEnter}, 0},  // "Yes" is selected at first
      {TUI_BOX_YES_NO, {kRight, kEnter}, 1},
      {TUI_BOX_YES_NO, {kRight, kLeft, kEnter}, 0},
      {TUI_BOX_OK_CANCEL, {kEscape}, 1},
      {TUI_BOX_OK, {kRight, kLeft, kRight, kEnter}, 0},  // one button: Left and Right change nothing
      {TUI_BOX_NO_BUTTONS, {kEnter, kEscape}, 1},        // Enter cannot close it
  };
  const MESSAGE_BOX_TEXT text = Text(kExitTitle, kExitMessage);
  for (const CASE& c : cases) {
    // The keys are arranged first, as the call below does not return until one of them closes the
    // box.
    PressLater(platform, c.keys);
    EXPECT_EQ(TuiShowMessageBox(&text, c.type), c.choice) << int(c.type);
    EXPECT_EQ(platform.Keyboard().Pending(), 0u);
  }
  // The temporary action input went with the box.
  EXPECT_EQ(gTuiActionInput, nullptr);
}

TEST_F(MessageBoxTest, YesNoBoxOnTheConsole) {
  const MESSAGE_BOX_TEXT text = Text(kExitTitle, kExitMessage);
  std::vector<std::string> rows;
  UINT8 yes = 0, no = 0, shadow = 0xFF;
  // This has to run before Right is handled, since afterwards No would be the highlighted button.
  // The box fills columns 38 to 61 and rows 12 to 18: Yes starts at column 44, No at 52, and the
  // cell at column 62, row 19 is the shadow's corner just outside the frame.
  platform.Events().After(VirtualTime::Milliseconds(150), [&] {
    for (UINTN row = 11; row <= 20; ++row) rows.push_back(ConsoleRow(platform, row, 36, 30));
    yes = platform.TextOut().Cell(44, 17).Attribute;
    no = platform.TextOut().Cell(52, 17).Attribute;
    shadow = platform.TextOut().Cell(62, 19).Attribute;
  });
  PressLater(platform, {kRight, kEscape});
  EXPECT_EQ(TuiShowMessageBox(&text, TUI_BOX_YES_NO), 1);
  std::cout << ConsoleDump(platform);
  const std::vector<std::string> expected = {
      "                              ",  //
      "  + Exit Without Saving -+    ",  //
      "  |                      |    ",  //
      "  | Quit without saving? |    ",  //
      "  |                      |    ",  //
      "  +----------------------+    ",  //
      "  |     Yes     No       |    ",  //
      "  +----------------------+    ",  //
      "                              ",  //
      "                              ",
  };
  EXPECT_EQ(rows, expected);
  // "Yes" is highlighted, "No" has the box's colours; the shadow is black.
  EXPECT_EQ(yes, 0x0F);
  EXPECT_EQ(no, 0x1F);
  EXPECT_EQ(shadow, 0x00);
}

TEST_F(MessageBoxTest, WideMessageMakesA45ColumnBoxThatWraps) {
  TuiMessageBox* box = NewBox(kLongMessage, TUI_BOX_OK);
  EXPECT_EQ(box->Width, 45);
  EXPECT_EQ(box->Memo->Width, 43);
  EXPECT_EQ(box->Height, 2 + 4 + 2);  // two message lines, the box rows, separator and button
  TuiDraw(box);
  // A line breaks at the last space before the cell that no longer fits.
  EXPECT_EQ(ImageRow(box->Row + 2, box->Column + 1, 43), "  The quick brown fox jumps over the lazy  ");
  // The first 43 characters end exactly with "dog", but the space after it is the 44th, so the
  // break falls back to the space after "lazy". The 21 characters left over get 11 blanks on each
  // side.
  EXPECT_EQ(ImageRow(box->Row + 3, box->Column + 1, 43), "           dog and keeps running           ");
  TuiDestroy(box, TRUE);
}

TEST_F(MessageBoxTest, HighNibbleJustifiesTheMessage) {
  TuiMessageBox* box = NewBox(kExitMessage, 0x11);  // one "Ok", message left-justified
  TuiDraw(box);
  // The message has 20 characters in 22 cells: centred, it would have one blank on each side; here
  // both follow it.
  EXPECT_EQ(ImageRow(box->Row + 2, box->Column + 1, 22), "Quit without saving?  ");
  EXPECT_EQ(ImageRow(box->Row + box->Height - 2, box->Column + box->Width / 2, 2), "Ok");
  TuiDestroy(box, TRUE);
}

TEST_F(MessageBoxTest, ProgressBarStepsEvenlyAndFillsAtOneHundred) {
  TuiMessageBox* box = NewBox(kProgressMessage, TUI_BOX_PROGRESS);
  // 36 characters, a blank on each side and the frame. The block counts below hold for this width
  // only.
  ASSERT_EQ(box->Width, 40);
  TuiDraw(box);  // places the box
  const UINT16 bar = box->Row + box->Height - 2;
  const UINT16 separator = box->Row + box->Height - 3;
  struct CASE {
    UINT64 percent;
    UINTN blocks;
  };
  // A 38-cell bar is shortened to 33 cells, which 99 steps over evenly: a block every 3 %.
  const CASE cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {50, 17}, {99, 33}, {100, 37}, {250, 37}};
  // Up to 99 the count is the percentage divided by 3 and rounded up: 4 gives 2, 50 gives 17. From
  // 100 on it jumps to 37 blocks, past the shortened 33.
  for (const CASE& c : cases) {
    box->Percent = c.percent;
    TuiDraw(box);
    const std::string row = ImageRow(bar, box->Column + 1, 38);
    EXPECT_EQ(std::count(row.begin(), row.end(), '#'), static_cast<long>(c.blocks)) << c.percent;
  }
  // The last case asked for 250, so the label too is held at 100.
  EXPECT_NE(ImageRow(separator, box->Column, 40).find("-100%-"), std::string::npos);
  TuiDestroy(box, TRUE);
}

TEST_F(MessageBoxTest, CallerButtonsWithoutAnyButtonDrawNothing) {
  TuiMessageBox* box = NewBox(kExitMessage, TUI_BOX_CALLER_BUTTONS);
  TuiDraw(box);  // no division by a count of 0
  EXPECT_EQ(ImageRow(box->Row + box->Height - 2, box->Column + 1, box->Width - 2), std::string(box->Width - 2, ' '));

  static UINT16 ids[] = {0x3A, 0x3B, 0x39};
  box->ButtonIds = static_cast<UINT16*>(PoolDuplicate(ids, sizeof(ids)));
  box->ButtonCount = 3;
  box->Choice = 2;
  TuiDraw(box);
  const std::string buttons = ImageRow(box->Row + box->Height - 2, box->Column, box->Width);
  EXPECT_NE(buttons.find("Yes"), std::string::npos);
  EXPECT_NE(buttons.find("Cancel"), std::string::npos);
  TuiDestroy(box, TRUE);
}

TEST_F(MessageBoxTest, BoxTallerThanTheScreenIsCutToIt) {
  TuiMessageBox* box = NewBox(kExitMessage, TUI_BOX_YES_NO);
  box->Height = 60;
  TuiDraw(box);
  // Height was set to 60, so this can hold only if TuiDraw wrote the shortened height back. The
  // next check finds the bottom frame drawn at that height, not cut away.
  EXPECT_LE(box->Row + box->Height, 31);
  EXPECT_EQ(ImageRow(box->Row + box->Height - 1, box->Column, 1), "+");
  TuiDestroy(box, TRUE);
}

TEST_F(MessageBoxTest, FrontEndScreenComesBackWhenTheBoxCloses) {
  gPostStatus = POST_STATUS_FRONT_END_RUNNING;
  // Columns 40 to 52 of row 15 lie under the box to come, so the text returns only if closing the
  // box restores what it covered.
  TuiDrawText(40, 15, u"under the box", 0x2F);
  TuiMarkAllRowsDirty();
  TuiFlushScreen();
  PressLater(platform, {kEnter});
  const MESSAGE_BOX_TEXT text = Text(kExitTitle, kExitMessage);
  EXPECT_EQ(TuiShowMessageBox(&text, TUI_BOX_OK), 0);
  EXPECT_EQ(ConsoleRow(platform, 15, 40, 13), "under the box");
}
