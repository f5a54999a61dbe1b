#include "textui/action_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/hii/hii_strings.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/key_input.h"
#include "textui/message_box.h"

namespace {

class ActionInputTest : public ::testing::Test {
 protected:
  void SetUp() override { keys = std::make_unique<TestKeyCodeInput>(); }

  Platform platform;
  std::unique_ptr<TestKeyCodeInput> keys;
};

}  // namespace

TEST_F(ActionInputTest, TicksCollapseIntoOneTimerActionBeforeTheNextKey) {
  TuiActionInput* input = nullptr;
  ASSERT_EQ(TuiActionInputCreate(&input), EFI_SUCCESS);
  platform.AdvanceTime(VirtualTime::Milliseconds(350));  // three ticks while nothing polled
  platform.Keyboard().Press(ScanCode::F1);
  ASSERT_EQ(TuiActionInputPoll(input), EFI_SUCCESS);
  EXPECT_EQ(input->Kind, TUI_INPUT_TIMER);
  EXPECT_EQ(input->Data.Ticks, 3u);
  // A pending action stays until it is cleared; nothing more is read meanwhile.
  const UINTN reads = keys->Reads();
  EXPECT_EQ(TuiActionInputPoll(input), EFI_SUCCESS);
  EXPECT_EQ(input->Kind, TUI_INPUT_TIMER);
  EXPECT_EQ(keys->Reads(), reads);

  TuiActionInputClear(input);
  ASSERT_EQ(TuiActionInputPoll(input), EFI_SUCCESS);
  EXPECT_EQ(input->Kind, TUI_INPUT_KEY);
  EXPECT_EQ(input->Data.Key.ScanCode, ScanCode::F1);
  TuiActionInputClear(input);
  EXPECT_EQ(TuiActionInputPoll(input), EFI_UNSUPPORTED);  // within 50 ms nothing came
  input->Methods->Destroy(input, TRUE);
}

TEST_F(ActionInputTest, KeyReaderWaitsAtMost50ms) {
  KEY_RECORD key{};
  const UINT64 start = platform.Now();
  EXPECT_EQ(TuiReadKey(&key), EFI_NOT_READY);
  EXPECT_EQ(platform.Now() - start, VirtualTime::Milliseconds(50));

  platform.Events().After(VirtualTime::Milliseconds(20), [&] { platform.Keyboard().Press(ScanCode::Null, u'y'); });
  ASSERT_EQ(TuiReadKey(&key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, u'y');
  EXPECT_LT(platform.Now() - start, VirtualTime::Milliseconds(100));
}

TEST_F(ActionInputTest, StateChangesAreNoKeysAndTypeAheadIsDropped) {
  KEY_RECORD key{};
  EFI_KEY_DATA lock{{ScanCode::Null, 0}, {0, EFI_KEY_STATE_EXPOSED | EFI_CAPS_LOCK_ACTIVE}};
  platform.Keyboard().Press(lock);
  EXPECT_EQ(TuiReadKey(&key), EFI_NOT_READY);

  platform.Keyboard().Type(u"abc");
  ASSERT_EQ(TuiReadKey(&key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, u'a');
  EXPECT_EQ(platform.Keyboard().Pending(), 0u);
}

TEST_F(ActionInputTest, KeyReaderPollsWhereTheFirmwareRefusesToWait) {
  const EFI_TPL old = gBS->RaiseTPL(TPL_CALLBACK);  // as in an event notification
  KEY_RECORD key{};
  const UINT64 start = platform.Now();
  EXPECT_EQ(TuiReadKey(&key), EFI_NOT_READY);
  EXPECT_GE(platform.Now() - start, VirtualTime::Milliseconds(50));
  EXPECT_LT(platform.Now() - start, VirtualTime::Milliseconds(60));

  platform.Events().After(VirtualTime::Milliseconds(30), [&] { platform.Keyboard().Press(ScanCode::Escape); });
  ASSERT_EQ(TuiReadKey(&key), EFI_SUCCESS);
  EXPECT_EQ(key.ScanCode, ScanCode::Escape);
  gBS->RestoreTPL(old);
}

TEST_F(ActionInputTest, BoxShownFromANotificationEnds) {
  gTuiScreenColumns = 100;
  gTuiScreenRows = 31;
  ASSERT_EQ(TuiAllocateScreenBuffers(), EFI_SUCCESS);
  InstallOwnStrings(platform, {{0x38, u"Ok"}, {0x500, u"Drive locked"}});
  MESSAGE_BOX_TEXT text{};
  text.HiiHandle = kOwnStrings;
  text.MessageId = 0x500;
  const EFI_TPL old = gBS->RaiseTPL(TPL_CALLBACK);
  PressLater(platform, {kEnter});
  EXPECT_EQ(TuiShowMessageBox(&text, TUI_BOX_OK), 0);
  gBS->RestoreTPL(old);
  TuiFreeScreenBuffers();
}

TEST_F(ActionInputTest, BoxUsesTheCurrentActionInputWhenThereIsOne) {
  TuiActionInput* current = nullptr;
  ASSERT_EQ(TuiActionInputCreate(&current), EFI_SUCCESS);
  gTuiActionInput = current;
  {
    TuiActionInputScope scope;
    EXPECT_EQ(scope.Get(), current);
  }
  EXPECT_EQ(gTuiActionInput, current);
  gTuiActionInput = nullptr;
  {
    TuiActionInputScope scope;
    ASSERT_NE(scope.Get(), nullptr);
    EXPECT_EQ(gTuiActionInput, scope.Get());  // nested boxes share the temporary one
  }
  EXPECT_EQ(gTuiActionInput, nullptr);
  current->Methods->Destroy(current, TRUE);
}
