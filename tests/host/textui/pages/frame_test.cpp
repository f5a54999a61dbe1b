// The main frame's window of controls: how many fit, how the focus moves and wraps, and that
// the long moves end whatever the controls' heights.
#include "tests/host/textui/pages/board_setup.h"
#include "textui/memo.h"
#include "textui/pages/exit_page.h"
#include "textui/text_services.h"

namespace {

void NoHotKey(TuiObject*, TuiObject*, void*) {}

}  // namespace

// Each entry runs the empty handler, so a global hot key changes nothing in these tests.
const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {0x0D, 0, 0, NoHotKey, 0}, {0x11, 0, 0, NoHotKey, 0}, {0x12, 0, 0, NoHotKey, 0}, {0x16, 0, 0, NoHotKey, 0},
    {0x10, 0, 0, NoHotKey, 0}, {0x14, 0, 0, NoHotKey, 0}, {0x0C, 0, 0, NoHotKey, 0}, {0x0F, 0, 0, NoHotKey, 0},
    {0x0B, 0, 0, NoHotKey, 0}, {0x17, 0, 0, NoHotKey, 0}, {0x15, 0, 0, NoHotKey, 0},
};

namespace {

constexpr UINTN kMainLayout = 2;  // title, menu, then the main frame

class MainFrameWindow : public BoardSetup {
 protected:
  // The frame goes first, while what BoardSetup has set up still exists.
  void TearDown() override {
    TuiDestroy(frame, TRUE);
    BoardSetup::TearDown();
  }
  // A main frame of a settings page holding the given items, labels of the driver's strings.
  void Fill(const std::vector<TUI_EXIT_ITEM>& items) {
    // The copy lives as long as the fixture, so the item addresses passed below stay valid until
    // the frame is destroyed, even when the caller hands over a temporary such as Lines(30).
    items_ = items;
    // A failed ASSERT returns only from Fill, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(TuiNew(gTuiFrameMethods, &frame), EFI_SUCCESS);
    frame->PageNumber = 1;
    ASSERT_EQ(TuiInitialize(frame, &gTuiFrameLayouts[kMainLayout]), EFI_SUCCESS);
    // Both values carry over from one item to the next, so they are set once, before the loop.
    UINT32 count = 0;
    BOOLEAN focused = FALSE;
    for (const TUI_EXIT_ITEM& item : items_)
      ASSERT_EQ(TuiFrameAddExitItem(frame, &item, &count, &focused), EFI_SUCCESS);
    TuiDraw(frame);
  }
  // The items are all alike, so the tests tell the controls apart by index alone.
  static std::vector<TUI_EXIT_ITEM> Lines(UINTN count) {
    return std::vector<TUI_EXIT_ITEM>(count, TUI_EXIT_ITEM{0, 0x22, 0x23, 0});
  }

  TuiFrame* frame = nullptr;
  std::vector<TUI_EXIT_ITEM> items_;
};

TEST_F(MainFrameWindow, ThirtyLinesShowTwentyFiveAndTheFocusWrapsAtBothEnds) {
  ASSERT_NO_FATAL_FAILURE(Fill(Lines(30)));
  EXPECT_EQ(frame->FirstVisible, 0u);
  // Controls 0 to 24 take 25 lines; one more would make 26, which is no longer below the frame's
  // 26.
  EXPECT_EQ(frame->LastVisible, 24u) << "a control joins only while the lines stay below the frame's 26";
  EXPECT_EQ(frame->Current, 0u);

  // TRUE moves the focus up, FALSE moves it down.
  EXPECT_EQ(TuiFrameMoveFocus(frame, TRUE), EFI_SUCCESS);
  EXPECT_EQ(frame->Current, 29u) << "up from the first wraps to the last";
  EXPECT_EQ(frame->LastVisible, 29u);
  // The window now ends at 29 and still holds 25 lines: 29 - 25 + 1 = 5.
  EXPECT_EQ(frame->FirstVisible, 5u);
  EXPECT_EQ(TuiFrameMoveFocus(frame, FALSE), EFI_SUCCESS);
  EXPECT_EQ(frame->Current, 0u) << "down from the last wraps to the first";
  EXPECT_EQ(frame->FirstVisible, 0u);

  EXPECT_EQ(TuiFramePageDown(frame), EFI_SUCCESS);
  EXPECT_EQ(frame->LastVisible, 29u);
  EXPECT_EQ(frame->Current, 29u) << "the last control of the new window";
  EXPECT_EQ(TuiFramePageUp(frame), EFI_SUCCESS);
  EXPECT_EQ(frame->FirstVisible, 0u);
  EXPECT_EQ(frame->Current, 0u);
}

TEST_F(MainFrameWindow, HomeAndEndEndWhenAControlIsTallerThanTheFrame) {
  std::u16string tall;
  // This gives 2000 characters; at 60 columns, for example, 12 words fit on a line and the text
  // needs 34 lines, more than the frame has.
  for (int i = 0; i < 400; ++i) tall += u"word ";
  const EFI_STRING_ID id = HiiAddStringAllLanguages(reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0}), tall.c_str());
  std::vector<TUI_EXIT_ITEM> items = Lines(3);
  // The tall control becomes index 1 of four, so End and Home both have to cross it.
  items.insert(items.begin() + 1, TUI_EXIT_ITEM{0, id, 0, 0});
  ASSERT_NO_FATAL_FAILURE(Fill(items));

  TuiActionInput input{};
  input.Kind = TUI_INPUT_KEY;
  input.Data.Key.ScanCode = ScanCode::End;
  EXPECT_EQ(TuiHandleAction(frame, &input), EFI_SUCCESS);
  EXPECT_EQ(frame->LastVisible, 3u);
  // The handler gets a writable input, so the kind is set again rather than relied on after the
  // first call.
  input.Kind = TUI_INPUT_KEY;
  input.Data.Key.ScanCode = ScanCode::Home;
  EXPECT_EQ(TuiHandleAction(frame, &input), EFI_SUCCESS);
  EXPECT_EQ(frame->FirstVisible, 0u);
  TuiDraw(frame);
  // Only the order of the bounds is checked here, not how many controls fit beside the tall one.
  EXPECT_LE(frame->FirstVisible, frame->LastVisible);
}

TEST_F(MainFrameWindow, ARecordWithoutAClassIsNotAddedAndATimerReachesEveryControl) {
  ASSERT_NO_FATAL_FAILURE(Fill(Lines(2)));
  SETUP_CONTROL placeholder{};
  placeholder.Type = CTRL_NONE;
  placeholder.Flags = CF_DISPLAYABLE;
  EXPECT_EQ(TuiFrameAddControl(frame, &placeholder), EFI_UNSUPPORTED);
  EXPECT_EQ(frame->SkippedRecords, 1u);
  // The copy differs from the placeholder in its type alone, so the type decides whether the skip
  // is counted.
  SETUP_CONTROL rule = placeholder;
  rule.Type = CTRL_RULE;
  EXPECT_EQ(TuiFrameAddControl(frame, &rule), EFI_UNSUPPORTED);
  EXPECT_EQ(frame->SkippedRecords, 1u) << "only type 0 is counted";
  EXPECT_EQ(frame->ControlCount, 2u);

  // Two memos that refresh on every tick both take the tick, though the first consumes it.
  TuiFrame* texts = nullptr;
  ASSERT_EQ(TuiNew(gTuiFrameMethods, &texts), EFI_SUCCESS);
  ASSERT_EQ(TuiInitialize(texts, &gTuiFrameLayouts[kMainLayout]), EFI_SUCCESS);
  // The record's Opcode points into this local, which therefore has to outlive the frame's use of
  // it.
  const TUI_SUBTITLE_OPCODE opcode = TuiSubtitleOpcode(0x22);
  SETUP_CONTROL memo{};
  memo.HiiHandle = kCoreStringsHandle;
  memo.Type = CTRL_SUBTITLE;
  memo.Flags = CF_DISPLAYABLE | (1u << kRefreshTicksShift);
  memo.Opcode = opcode.Bytes;
  ASSERT_EQ(TuiFrameAddControl(texts, &memo), EFI_SUCCESS);
  ASSERT_EQ(TuiFrameAddControl(texts, &memo), EFI_SUCCESS);
  // With 2 as the start, a memo that took the tick shows 1 and one that was passed over still
  // shows 2.
  static_cast<TuiMemo*>(texts->Controls[1])->RefreshCountdown = 2;
  TuiActionInput tick{};
  tick.Kind = TUI_INPUT_TIMER;
  tick.Data.Ticks = 1;
  EXPECT_EQ(TuiHandleAction(texts, &tick), EFI_SUCCESS);
  EXPECT_EQ(static_cast<TuiMemo*>(texts->Controls[1])->RefreshCountdown, 1) << "the second memo counted too";
  TuiDestroy(texts, TRUE);
}

}  // namespace
